#pragma once

// Lists that stand side by side as one list (the names beside their prices): whatever scrolls one of them
// (the wheel, keys, a scroll bar, the text cursor kept in view) scrolls the others to the same place, so
// they stay level line for line.
//
// A scroll bar of their own may stand beside them: it shows only while the lists hold more lines than they
// show, and moving it moves them all.

#include <initializer_list>

class QPlainTextEdit;
class QScrollBar;

namespace form {

void scrollTogether(std::initializer_list<QPlainTextEdit*> lists, QScrollBar* bar = nullptr);

} // namespace form

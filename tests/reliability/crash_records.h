#pragma once

// The two catalogue records that catalogue_writer saves in turn and tst_crash_safe_catalogue expects to
// find whole. Every field differs between A and B and each record spans several database pages, so a save
// cut off halfway would show as a mixture.

#include "catalogue_store.h"

inline CatalogueRecord crashRecord(char16_t which)
{
    CatalogueRecord record;
    for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
        record.fields.at(f) = QStringLiteral("%1-%2-").arg(QChar(which)).arg(f) +
                              QString(600, which == u'A' ? QChar(u'あ') : QChar(u'い'));
    return record;
}

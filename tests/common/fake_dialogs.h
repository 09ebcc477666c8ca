#pragma once

// FakeDialogs: answers the program's dialogs without a window and records what they were asked. Hand it to
// the screens (or to a Program) in place of the standard dialogs.

#include "dialogs.h"

#include <QDir>
#include <QStringList>

#include <deque>

class FakeDialogs final : public Dialogs
{
public:
    struct Message
    {
        QString text;
        QString title;
        bool stop = false;
    };

    QList<Message> messages;
    // Answers of the next file-open dialogs, in order; an empty optional is a cancel. None left: cancel.
    std::deque<std::optional<QString>> fileAnswers;
    QStringList fileFilters;
    QStringList fileStartFolders; // where each file-open dialog was asked to open first

    void stopMessage(QWidget*, const QString& text, const QString& title) override
    {
        messages.append({text, title, true});
    }
    void infoMessage(QWidget*, const QString& text, const QString& title) override
    {
        messages.append({text, title, false});
    }
    std::optional<QString> openFile(QWidget*, const QString& filter, const QDir& startIn) override
    {
        fileFilters << filter;
        fileStartFolders << startIn.absolutePath();
        if (fileAnswers.empty())
            return std::nullopt;
        std::optional<QString> answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
};

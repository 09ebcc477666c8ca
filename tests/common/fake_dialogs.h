#pragma once

// FakeDialogs: answers the program's dialogs without a window and records what they were asked. Hand it to
// the screens (or to a Program) in place of the standard dialogs.

#include "dialogs.h"

#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>

class FakeDialogs final : public Dialogs
{
public:
    struct Message
    {
        QString text;
        QString title;
        bool stop = false;
        bool question = false;
        QPointer<QWidget> parent; // the control or window the message is about
    };

    QList<Message> messages;
    // Answers of the next questions, in order (true for はい). None left: いいえ.
    std::deque<bool> questionAnswers;
    // Runs as each message is closed, where the window manager would activate another window.
    std::function<void()> onClose;
    // Answers of the next file-open dialogs, in order; an empty optional is a cancel. None left: cancel.
    std::deque<std::optional<QString>> fileAnswers;
    QStringList fileFilters;
    QStringList fileStartFolders; // where each file-open dialog was asked to open first

    void stopMessage(QWidget* parent, const QString& text, const QString& title) override
    {
        messages.append({text, title, true, false, parent});
        closed();
    }
    void infoMessage(QWidget* parent, const QString& text, const QString& title) override
    {
        messages.append({text, title, false, false, parent});
        closed();
    }
    bool question(QWidget* parent, const QString& text, const QString& title) override
    {
        messages.append({text, title, false, true, parent});
        bool yes = false;
        if (!questionAnswers.empty()) {
            yes = questionAnswers.front();
            questionAnswers.pop_front();
        }
        closed();
        return yes;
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

private:
    void closed()
    {
        if (onClose)
            onClose();
    }
};

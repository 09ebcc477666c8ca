// pipora-bench-same-windows: what the first paint itself costs, whoever draws it.
//
// The two start-up windows built straight with Qt Widgets: a window of the register's size with its menu
// bar, its headings, its total and its buttons in the same Japanese faces and sizes, and in front of it a
// window of the registration screen's size with its labels and its eighteen boxes filled with the sample
// shop. No catalogue, no forms engine, no character, no centring: only what must be on the screen. The
// start-up benchmark times it like pipora and the bare window, to show how much of pipora's start-up any
// program showing these two windows with Qt pays.
//
// Built as pipora-bench-same-windows-voice (PIPORA_BENCH_WITH_VOICE) it also holds the character's voice as
// any program speaking with it must: Open JTalk with its dictionary and the Mei voice loaded on a thread of
// their own, the sale's two phrases read once (as pipora reads them at warm-up) and the audio output open.
// Beside pipora's start-up memory it shows what the windows and the voice cost together, whoever shows and
// says them.

#if defined(PIPORA_BENCH_WITH_VOICE)
#include "pcm_output.h"
#include "speech_engine.h"
#include "texts.h"
#endif

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#if defined(PIPORA_BENCH_WITH_VOICE)
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

namespace {

QFont face(const char* family, double points, bool bold = false, bool italic = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

template <typename W> W* with(W* widget, const QFont& font)
{
    widget->setFont(font);
    return widget;
}

#if defined(PIPORA_BENCH_WITH_VOICE)
// The voice loaded and idle on its own thread, as a speaking program keeps it between phrases.
class VoiceBeside
{
public:
    VoiceBeside() : m_thread([this] { run(); }) { PcmOutput::instance(); }
    ~VoiceBeside()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void run()
    {
        SpeechEngine engine;
        for (const QString& phrase :
             {texts::changeScreen::totalIs(Amount{}), texts::changeScreen::changeIs(Amount{})})
            engine.prepare(phrase);
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_quit; });
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};
#endif

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const char* p = "IPAPGothic";
    const char* g = "IPAGothic";

    QWidget till;
    till.setObjectName(QStringLiteral("register"));
    till.setWindowTitle(QStringLiteral("ピポラ"));
    auto* outer = new QVBoxLayout(&till);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(&till);
    menu->addMenu(QStringLiteral("設定(&S)"));
    menu->addMenu(QStringLiteral("終了(&E)"));
    outer->setMenuBar(menu);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    grid->addWidget(with(new QLabel(QStringLiteral("ピポラのおみせ")), face(p, 36, true, true)), 0, 0, 1, 3);
    grid->addWidget(with(new QLabel(QStringLiteral("ピポラ")), face(p, 27.75, true, true)), 1, 1);
    grid->addWidget(with(new QLabel(QStringLiteral("ごうけい")), face(p, 15.75, true)), 0, 3);
    grid->addWidget(with(new QLineEdit(QStringLiteral("0")), face(g, 45, true)), 1, 3);
    grid->addWidget(with(new QLabel(QStringLiteral("円")), face(p, 27.75, true)), 1, 4);
    grid->addWidget(with(new QLabel(QStringLiteral("おかいあげ品")), face(p, 15.75, true)), 2, 3);
    grid->addWidget(with(new QPlainTextEdit, face(g, 12, true)), 3, 3, 2, 1);
    grid->addWidget(with(new QPlainTextEdit, face(g, 12, true)), 3, 4, 2, 1);
    grid->addWidget(with(new QPushButton(QStringLiteral("リセット")), face(p, 14.25, true)), 5, 3);
    grid->addWidget(with(new QPushButton(QStringLiteral("もどる")), face(p, 14.25, true)), 5, 4);
    grid->addWidget(with(new QPushButton(QStringLiteral("かいけい")), face(p, 20.25, true)), 6, 3, 1, 2);
    for (int slot = 0; slot < 6; ++slot)
        grid->addWidget(with(new QPushButton, face(p, 20.25)), 3 + 2 * (slot / 3), slot % 3);
    till.setFixedSize(1008, 729);

    const QStringList names{QStringLiteral("りんご"),   QStringLiteral("バナナ"), QStringLiteral("おにぎり"),
                            QStringLiteral("ジュース"), QStringLiteral("パン"),   QStringLiteral("アイス")};
    const QStringList prices{QStringLiteral("120"), QStringLiteral("150"), QStringLiteral("100"),
                             QStringLiteral("130"), QStringLiteral("110"), QStringLiteral("90")};
    const QStringList files{QStringLiteral("ringo.jpg"),   QStringLiteral("banana.jpg"),
                            QStringLiteral("onigiri.jpg"), QStringLiteral("juice.jpg"),
                            QStringLiteral("pan.jpg"),     QStringLiteral("aisu.jpg")};
    QWidget registration(&till, Qt::Window);
    registration.setObjectName(QStringLiteral("registration"));
    registration.setWindowTitle(QStringLiteral("商品の登録"));
    registration.setFont(face(g, 11.25));
    auto* form = new QGridLayout(&registration);
    form->addWidget(with(new QLabel(QStringLiteral("商品の登録")), face(p, 20.25)), 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("品名")), 1, 1);
    form->addWidget(new QLabel(QStringLiteral("金額")), 1, 2);
    form->addWidget(new QLabel(QStringLiteral("画像ファイル")), 1, 3);
    const QStringList digits{QStringLiteral("１"), QStringLiteral("２"), QStringLiteral("３"),
                             QStringLiteral("４"), QStringLiteral("５"), QStringLiteral("６")};
    for (int row = 0; row < 6; ++row) {
        form->addWidget(new QLabel(digits[row]), 2 + row, 0);
        form->addWidget(new QLineEdit(names[row]), 2 + row, 1);
        form->addWidget(new QLineEdit(prices[row]), 2 + row, 2);
        form->addWidget(new QLineEdit(files[row]), 2 + row, 3);
        form->addWidget(new QPushButton(QStringLiteral("参照")), 2 + row, 4);
    }
    form->addWidget(new QLabel(QStringLiteral("使用者名")), 8, 0);
    form->addWidget(new QLineEdit(QStringLiteral("ピポラのおみせ")), 8, 1, 1, 2);
    form->addWidget(new QPushButton(QStringLiteral("これでよし")), 8, 3, 1, 2);
    registration.setFixedSize(561, 289);

#if defined(PIPORA_BENCH_WITH_VOICE)
    VoiceBeside voice;
#endif

    till.show();
    registration.show();
    return QApplication::exec();
}

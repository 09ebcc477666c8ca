#pragma once

// The paying lesson: the child pays at the character's shop.
//
// The character, as the shopkeeper, puts one to four of the shop's products on the counter (their pictures,
// names and prices) and says the total. The child takes money from her wallet (the kinds of her level,
// Lessons::Level::money), each press adding one piece to what she pays, and presses はらう. The lesson logic
// (Lessons::CheckPayment, Record, CountOn) decides every word: too little asks for the rest, a piece she does
// not need is named, the second miss on one task shows how to pay. Enough money has the change handed back,
// counted on aloud one step at a time: each step's pieces appear as its phrase is said, and the next step
// comes when the character has finished saying the one before (AnimatedCharacter::requestFinished; a
// character that says nothing aloud, the recording fake of the tests, goes on from the event loop). The
// level moves as Lessons::Record says and is kept for whoever plays (LessonLevels: the chosen child's own,
// or with the guest the shop's), where the register's れんしゅう menu shows it.
//
// Each task is saved as an attempt of the child who began it (lesson Records::PayingLesson, the task's
// level; another child chosen meanwhile plays from the next task on) once it is paid right or the answer
// is shown. For a payment, "laid out" is what she paid on the first try, piece by
// piece in the order she took them from the wallet, and "right" is the total itself (the exact amount, whose
// fewest pieces a report compares her first try with), so that paying too little or with a piece to spare
// reads as too little or too much. The money handed over is what she paid when the task ended: the payment
// that was right, or the one the shopkeeper showed.

#include "attempt_recorder.h"
#include "character.h"
#include "form.h"
#include "lessons.h"
#include "screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <array>
#include <memory>

class Dialogs;
struct ShopState;
class QTimer;

// The paying screen's controls by role: the counter's places 1..4, the wallet's and the change's money in the
// order of Lessons::Money.
struct PayingControls
{
    static constexpr int ItemCount = 4;
    static constexpr int MoneyCount = int(Lessons::Money.size());

    QLabel* levelLabel = nullptr;
    std::array<form::PictureBox*, ItemCount> itemPictures{};
    std::array<QLabel*, ItemCount> itemNames{};
    std::array<QLabel*, ItemCount> itemPrices{};
    QLabel* totalLabel = nullptr; // "ぜんぶで 380円"
    QLabel* notice = nullptr;     // what the character said last
    QLabel* walletHeading = nullptr;
    QLabel* changeHeading = nullptr;
    std::array<form::PictureBox*, MoneyCount> walletPictures{};
    std::array<QPushButton*, MoneyCount> walletButtons{};
    std::array<form::PictureBox*, MoneyCount> changePictures{};
    std::array<QLabel*, MoneyCount> changeCounts{}; // "×2" under a kind of the change handed back
    QLineEdit* paidDisplay = nullptr;               // what she pays so far
    QPushButton* payButton = nullptr;               // はらう
    QPushButton* clearButton = nullptr;             // やりなおす
    QPushButton* nextButton = nullptr;              // つぎの おかいもの
    QPushButton* closeButton = nullptr;             // おわる
    QList<QWidget*> inSight;

    QPushButton* walletButtonFor(int yen) const
    {
        return walletButtons.at(std::size_t(Lessons::moneyIndex(yen)));
    }
    form::PictureBox* changePictureFor(int yen) const
    {
        return changePictures.at(std::size_t(Lessons::moneyIndex(yen)));
    }
    QLabel* changeCountFor(int yen) const { return changeCounts.at(std::size_t(Lessons::moneyIndex(yen))); }
};

class PayingScreen final : public form::Form
{
    Q_OBJECT

public:
    // The lesson works on `shop` (its products, its level), unloads itself through `navigator`, refuses steps
    // through `dialogs` and makes its character with `characters`; all of them outlive it.
    PayingScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs,
                 const Agent::Factory& characters);
    ~PayingScreen() override;

    // Centres the screen, loads the character and sets out the first task.
    void load();

    // One piece from the wallet into what she pays.
    void pay(int yen);
    // やりなおす: nothing paid yet.
    void clearPayment();
    // はらう: the shopkeeper checks the money.
    void checkPayment();
    // つぎの おかいもの: a new task at the level she has now.
    void nextTask();

    const Lessons::Task& task() const { return m_task; }
    const Lessons::Progress& progress() const { return m_progress; }
    const Lessons::Pieces& paid() const { return m_paid; }
    const AttemptRecorder& recorder() const { return m_recorder; }
    // While the change is being counted on: the steps said so far (the pieces shown), of how many.
    bool counting() const { return !m_toSay.isEmpty() || m_waiting; }
    int stepsShown() const { return m_stepsShown; }

    Character* character() const { return m_character; }
    const PayingControls& controls() const { return m_controls; }

private:
    void showTask();
    void showPaid();
    void showLevel();
    void announce(const QString& words);
    // Counting on: each entry of m_toSay said in turn, the change's pieces of step `n` shown with it.
    void countOn(const Lessons::CountingOn& counting, const QString& first);
    void sayNext();
    void spoken(const QString& request);
    void finishTask(const Lessons::Tried& tried);
    void showWallet(bool wallet);
    void setNotice(const QString& text);

    ShopState& m_shop;
    screens::Navigator& m_navigator;
    Dialogs& m_dialogs;
    PayingControls m_controls;
    std::unique_ptr<Characters> m_agent;
    Character* m_character = nullptr;
    std::unique_ptr<Lessons::RandomSource> m_random;
    Lessons::Task m_task;
    Lessons::Progress m_progress;
    Lessons::Pieces m_paid{};
    // What is still to be said, in order, and for each the step whose pieces appear with it (-1: none).
    QStringList m_toSay;
    QList<int> m_toShow;
    QList<Lessons::CountStep> m_steps;
    QString m_saying; // the phrase the character is saying now, waited for
    bool m_waiting = false;
    int m_stepsShown = 0;
    int m_taskLevel = 1;     // the level the task under way was made for
    qint64 m_progressOf = 0; // whose progress m_progress is (ShopState::LevelsOf)
    AttemptRecorder m_recorder;
    QTimer* m_stepGuard = nullptr; // goes on should the character never report the end of a phrase
};

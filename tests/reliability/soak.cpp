// pipora_soak: the whole program driven by a seeded random sequence of a child's and an adult's events,
// with the shared record, the four screens and the catalogue file checked after every event.
//
//     pipora_soak [--events N] [--seed S] [--real-characters]
//         (or PIPORA_SOAK_EVENTS / PIPORA_SOAK_SEED; defaults 3000, 1)
//
// The program runs as in the whole-program tests: offscreen, in a shop directory of its own (the sample
// shop's catalogue, pictures and coin files copied in, plus a picture that cannot be read), with a recording
// character and dialogs answered by FakeDialogs. Each event is what a person could do at that moment with
// the controls that are visible: clicks land where a mouse would (the control found at the target's centre
// must be the target), text comes as key presses and input-method commits. After each event the invariants
// of the shared record, the screens and the catalogue file are checked; the first failure prints the seed
// and the event's index, and the same seed with that many events replays it exactly.
//
// --real-characters gives both screens their real speaking characters (figure and balloon windows, speech
// synthesis, audio); the change screen's is made and destroyed with every checkout and receipt, often in the
// middle of what it says. They are recorded on their way (RecordingCharacters::around), so every check that
// reads what a character was asked to say holds for the real ones too. Run it on a real display (scripts/soak
// uses Xvfb): the offscreen platform activates every window it shows, so there the character's balloon would
// take the focus from the registration screen, which a display does not let a window shown without activation
// do.

#include "app_fixture.h"
#include "catalogue_store.h"
#include "change_screen.h"
#include "lessons.h"
#include "name_cleanup.h"
#include "own_home.h"
#include "price_parse.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "shop_pictures.h"
#include "texts.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QTest>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <random>

#ifndef PIPORA_SAMPLE_SHOP
#error "PIPORA_SAMPLE_SHOP names the sample shop directory"
#endif

namespace {

// The money of the change screen's money controls.
constexpr int Money[] = {5, 10, 50, 100, 500, 1000};

// Title that stopMessages() counts by when a refusal is expected. check() accepts a message only
// under this title or いんさつ, so a new kind of message in the program has to be added there.
const QString InputError = QStringLiteral("入力エラー");

// Every field of the shared record, as one text to compare and to print.
QString describe(const ShopState& m)
{
    // Events take this text before the click and compare it afterwards to show that a refused
    // action left the record alone. The amounts go in as bare numbers, and Count as
    // stage/change/total/tendered/tray sum.
    QStringList parts{QStringLiteral("UndoReady=%1").arg(m.UndoReady),
                      QStringLiteral("LastPrice=%1").arg(m.LastPrice.value()),
                      QStringLiteral("SaleTotal=%1").arg(m.SaleTotal.value()),
                      QStringLiteral("Tendered=%1").arg(m.Tendered.value()),
                      QStringLiteral("Count=%1/%2/%3/%4/%5")
                          .arg(int(m.Count.stage))
                          .arg(m.Count.change.value())
                          .arg(m.Count.total.value())
                          .arg(m.Count.tendered.value())
                          .arg(m.Count.traySum.value()),
                      QStringLiteral("Lists=[%1|%2]").arg(m.Lists.names, m.Lists.prices),
                      QStringLiteral("PrevLists=[%1|%2]").arg(m.PrevLists.names, m.PrevLists.prices),
                      QStringLiteral("UserName=[%1]").arg(m.UserName),
                      QStringLiteral("StartDir=%1").arg(m.StartDir.path())};
    // Both lists of sale lines go through one loop as pointers, so neither is copied just to be
    // printed.
    for (const auto& [name, lines] : {std::pair{"Lines", &m.Lines}, std::pair{"PrevLines", &m.PrevLines}}) {
        QStringList shown;
        for (const SaleLine& line : *lines)
            shown << QStringLiteral("%1|%2").arg(line.name).arg(line.price.value());
        parts << QStringLiteral("%1=[%2]").arg(QString::fromUtf8(name), shown.join(u','));
    }
    // Slots are numbered from 1 up to and including SlotCount, here and in the other loops over
    // products.
    for (int k = 1; k <= ShopState::SlotCount; ++k)
        parts << QStringLiteral("Item%1=[%2|%3|%4]")
                     .arg(k)
                     .arg(m.ItemName(k))
                     .arg(m.ItemPrice(k).value())
                     .arg(m.ItemPicture(k));
    // The lists hold line breaks. Replacing them with a visible mark keeps the whole record on one
    // line.
    return parts.join(u' ').replace(QStringLiteral("\r\n"), QStringLiteral("⏎"));
}

// SHA-1 of the file's content, used by confirm() to see whether a refused confirm touched the
// catalogue. A file that cannot be opened gives an empty array, which differs from the 20-byte
// digest of a readable one.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Drives the started program one event at a time and keeps its own idea of what must be true.
// begin() has to come first, because it reads the catalogue that later checks compare with; step()
// is then called until it returns false. An event predicts its result from the state before the
// click, acts, and reports differences through expect(), which keeps the first one. check() then
// tests what must hold whatever the event was.
class Soak
{
public:
    // The random choices draw from m_rng, so the seed and the order of the draws fix the run.
    // Adding, removing or reordering a draw anywhere gives old seeds another sequence. The
    // generator's output is set by the C++ standard, but that of uniform_int_distribution is not,
    // so another standard library may replay a seed differently.
    Soak(AppFixture& app, quint64 seed) : m_app(app), m_rng(seed) {}

    // Copies the sample shop into the shop directory before the program starts there.
    static bool layOutShop(const AppFixture& app)
    {
        // Takes the files directly in the sample directory, without its subdirectories.
        // QFile::copy does not overwrite, so a file of the same name already in the shop directory
        // makes the layout fail.
        QDirIterator it(QStringLiteral(PIPORA_SAMPLE_SHOP), QDir::Files);
        while (it.hasNext()) {
            const QString from = it.next();
            if (!QFile::copy(from, app.path(it.fileName())))
                return false;
        }
        // One of the paths editPicture() types, so that confirm() also meets a file that exists
        // but holds no image.
        QFile broken(app.path(QStringLiteral("broken.jpg")));
        if (!broken.open(QIODevice::WriteOnly))
            return false;
        broken.write("these bytes are no picture");
        return true;
    }

    // Reads the catalogue once the program has opened it, as the record every later check expects.
    bool begin()
    {
        m_catalogue = QDir(m_app.path()).absoluteFilePath(CatalogueStore::FileName);
        // Printing is offered only where no default printer is set. print() expects a message that
        // names a PDF, and on a machine with a printer the event would use paper instead.
        m_printing = QPrinterInfo::defaultPrinter().isNull();
        QString error;
        // What is read here is the baseline: check() compares the file with m_stored and
        // m_storedCount after every event, and a successful confirm() is the one place that
        // replaces them.
        if (!readCatalogue(m_stored, m_storedCount, error)) {
            std::fprintf(stderr, "the catalogue does not open at start: %s\n", qPrintable(error));
            return false;
        }
        settle();
        return check(QStringLiteral("start"));
    }

    // One random event and the checks after it. False at the first broken invariant.
    bool step(qint64 index)
    {
        m_index = index;
        // Messages and character entries are emptied first, so that what the event and its checks
        // count comes from this event alone. An expectation of exactly one message depends on it.
        m_app.dialogs->messages.clear();
        m_app.characters.clear();

        // Pairs of a weight and an action. The list is built anew for each step, because which
        // controls a person could use depends on the screens that are open now.
        std::vector<std::pair<int, std::function<void()>>> events;
        const auto offer = [&](int weight, std::function<void()> event) {
            events.emplace_back(weight, event);
        };
        // The weights are relative, not percentages. With just the register open they add up to
        // 50, so a product is pressed in 30 of 50 steps; an open change screen adds 39 and a count
        // under way another 31, which brings a product down to 30 of 120.
        offer(30, [this] { product(); });
        offer(5, [this] { stepBack(); });
        offer(3, [this] { reset(); });
        offer(5, [this] { checkout(); });
        offer(4, [this] { typeIntoRegister(); });
        offer(2, [this] { settings(); });
        offer(1, [this] { practiceSwitch(); });
        // The events below use controls of the change screen, so they are offered only while the
        // registry holds that screen.
        if (loaded(screens::Name::Change)) {
            offer(25, [this] { money(); });
            offer(1, [this] { moneyBurst(); });
            offer(6, [this] { calculate(); });
            offer(2, [this] {
                if (click(change(), change().controls().clearButton, QStringLiteral("クリア")))
                    count("clear");
            });
            offer(5, [this] { receipt(); });
            // The drawer, the tray and the answer button belong to a count under way; at other
            // stages click() would report them as not visible.
            if (m_app.state().Count.stage == ChangeCount::Stage::Counting) {
                offer(20, [this] { tray(true); });
                offer(6, [this] { tray(false); });
                offer(4, [this] { checkTray(); });
                offer(1, [this] {
                    if (click(change(), change().controls().answerButton, QStringLiteral("こたえ")))
                        count("answer");
                });
            }
        }
        // Being loaded is not enough here: checkout() already reads the total off the receipt
        // screen while the change screen is up, so the receipt can exist before it is shown.
        if (loaded(screens::Name::Receipt) && m_app.registry->receiptScreen().isVisible()) {
            if (m_printing)
                offer(1, [this] { print(); });
            offer(3, [this] {
                if (click(m_app.registry->receiptScreen(),
                          m_app.registry->receiptScreen().controls().closeButton, QStringLiteral("とじる")))
                    count("close receipt");
            });
            offer(1, [this] {
                typeInto(m_app.registry->receiptScreen(),
                         m_app.registry->receiptScreen().controls().pricesList, numberish());
            });
        }
        // These events work on the registration screen's boxes, which exist only while it is open.
        // confirm() has a fairly high weight so that edits often get judged before many more pile
        // up.
        if (loaded(screens::Name::Registration)) {
            offer(6, [this] { editName(); });
            offer(5, [this] { editPrice(); });
            offer(3, [this] { editPicture(); });
            offer(2, [this] { browse(); });
            offer(2, [this] { editUser(); });
            offer(5, [this] { confirm(); });
        }

        // The sum of the offered weights is the range to draw from. It cannot be 0, since the
        // register's events are always on offer.
        int total = 0;
        for (const auto& e : events)
            total += e.first;
        int pick = std::uniform_int_distribution<int>(0, total - 1)(m_rng);
        // Walks the list and takes each weight off the draw until the draw falls inside one. A
        // draw of 33 is past the 30 of product(), which leaves 3, and 3 is below the 5 of
        // stepBack(), so that event runs.
        for (const auto& e : events) {
            if (pick < e.first) {
                e.second();
                break;
            }
            pick -= e.first;
        }
        // Pending events are worked off before the checks, so that they see the screens as they
        // end up. When the event itself has already failed, check() is skipped and the event's own
        // finding stands.
        settle();
        return m_failure.isEmpty() && check(m_last);
    }

    QString failure() const { return m_failure; }
    // How often each kind of event happened, refusals apart.
    QString counts() const
    {
        QStringList parts;
        for (const auto& [kind, n] : m_counts)
            parts << QStringLiteral("%1 %2").arg(kind).arg(n);
        return parts.join(QStringLiteral(", "));
    }
    const std::deque<QString>& recent() const { return m_recent; }

private:
    // ---- the screens

    RegisterScreen& till() { return m_app.registry->registerScreen(); }
    // Screens come and go during a run, so these helpers ask the registry at each use. A reference
    // kept across an event that closes its screen, as a receipt does with the change screen, must
    // not be used again.
    ChangeScreen& change() { return m_app.registry->changeScreen(); }
    RegistrationScreen& list() { return m_app.registry->registrationScreen(); }
    bool loaded(screens::Name name) const { return m_app.registry->isLoaded(name); }
    static void settle() { AppFixture::settle(); }
    static QString shown(const QWidget* control) { return form::text(control); }

    // Called before the action, so that the log already holds the event when an expectation fails.
    // m_last then serves as the start of the failure texts. One step may leave several notes with
    // the same index, for example mend() followed by the confirm click.
    void note(const QString& what)
    {
        m_last = what;
        m_recent.push_back(QStringLiteral("#%1 %2").arg(m_index).arg(what));
        // Keeps the last 12 notes, oldest first, which is what main() prints after a failure.
        if (m_recent.size() > 12)
            m_recent.pop_front();
    }

    // A kind seen for the first time starts at 0 in the map, so it needs no registration. Events
    // usually call this after the click has been delivered, so a click that failed is not counted.
    void count(const char* kind) { ++m_counts[QString::fromUtf8(kind)]; }

    // Keeps the first failure and ignores later ones, which are often only its consequences. It
    // does not stop the caller: execution goes on, so a caller whose next lines need the condition
    // to hold has to test the returned value and leave.
    bool expect(bool ok, const QString& what)
    {
        if (!ok && m_failure.isEmpty())
            m_failure = what;
        return ok;
    }

    QString messageTexts() const
    {
        QStringList texts;
        for (const FakeDialogs::Message& msg : m_app.dialogs->messages)
            texts << msg.title + QStringLiteral(": ") + msg.text;
        return texts.join(QStringLiteral(" / "));
    }

    // Counts the refusals shown since the messages were last cleared. A message that is not of the
    // stop kind does not count, even under the same title.
    int stopMessages(const QString& title) const
    {
        int n = 0;
        for (const FakeDialogs::Message& msg : m_app.dialogs->messages)
            n += msg.stop && msg.title == title;
        return n;
    }

    // A mouse click at the centre of a visible control, delivered to whatever control lies there, which
    // must be the control itself: nothing else may stand in the way of a control that is offered.
    bool click(form::Form& screen, QWidget* target, const QString& what)
    {
        // Sends the click and returns true; false means that the target was hidden or covered,
        // which is already recorded as a failure. Callers leave at once on false, because their
        // predictions assume that the click arrived.
        note(what);
        if (!expect(target && target->isVisible(), what + QStringLiteral(": the control is not visible")))
            return false;
        // The target may sit inside other containers, so its centre is translated into the
        // coordinates of the whole screen before the lookup.
        const QPoint centre = target->mapTo(&screen, target->rect().center());
        // childAt gives the innermost visible widget at that point, or null where there is none. A
        // child of the target is accepted as a hit, because the pointer would land on it too.
        QWidget* hit = screen.childAt(centre);
        if (!expect(hit == target || target->isAncestorOf(hit),
                    what +
                        QStringLiteral(": the click lands on %1").arg(hit ? hit->objectName() : "nothing")))
            return false;
        // The event goes to the widget that was found, with the point translated into that
        // widget's own coordinates.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&screen, centre));
        return true;
    }

    // Text as a person enters it: ASCII as key presses, everything else as input-method commits, a piece at
    // a time; a line break as the Enter key.
    void type(QWidget* box, const QString& text)
    {
        // The index counts UTF-16 units, not characters. Each branch moves it on by at least one,
        // so the loop ends.
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c == u'\n') {
                QTest::keyClick(box, Qt::Key_Return);
                ++i;
            } else if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
                QTest::keyClick(box, char(c.unicode()));
                ++i;
            } else {
                // Takes up to three units that are neither ASCII nor a line break: りんごばなな goes in
                // as りんご and then ばなな. For りん🍎 the third unit is the first half of the apple, so
                // the low surrogate after it is taken as well and the piece is four units long.
                qsizetype j = i;
                while (j < text.size() && text.at(j) != u'\n' &&
                       !(text.at(j).unicode() >= 0x20 && text.at(j).unicode() < 0x7F) && j - i < 3)
                    ++j;
                if (j < text.size() && text.at(j).isLowSurrogate())
                    ++j; // an input method commits whole characters, never half of a surrogate pair
                QInputMethodEvent commit;
                commit.setCommitString(text.mid(i, j - i));
                // sendEvent delivers before it returns and does not take ownership, so the event
                // may live on the stack.
                QCoreApplication::sendEvent(box, &commit);
                i = j;
            }
        }
    }

    // Select all and delete, with the keys.
    void clearBox(QWidget* box)
    {
        // Keys are used instead of setting the text from code, so that whatever the box does on a
        // keyboard edit happens here as well.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
    }

    void typeInto(form::Form& screen, QWidget* box, const QString& text)
    {
        // Noted before the visibility check, because that check's message is built from m_last.
        note(QStringLiteral("type [%1] into %2 %3").arg(text, screen.objectName(), box->objectName()));
        if (!expect(box && box->isVisible(), m_last + QStringLiteral(": the box is not visible")))
            return;
        count(screen.objectName() == QStringLiteral("registration") ? "typing (registration)"
                                                                    : "typing (register, receipt)");
        // Three times out of four the text is added to what the box already holds. Names therefore
        // grow past their limits and prices become unreadable over several events, which a fresh
        // box each time would hardly produce.
        if (chance(4))
            clearBox(box);
        type(box, text);
    }

    // ---- random values

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // uniform() includes both ends, so chance(4) draws from 1 to 4 and is true for the 1. Each
    // call uses up a draw, whatever the answer.
    bool chance(int oneIn) { return uniform(1, oneIn) == 1; }
    // Returns a reference into the array it is given. A list written in the call itself lives only
    // until the end of that full expression, so its result has to be used there, as randomPrice()
    // does.
    template <class T, std::size_t N> const T& oneOf(const T (&items)[N]) { return items[uniform(0, N - 1)]; }

    // Names as adults type them: kana and kanji, half-width letters and kana with their marks, spaces of
    // both widths, a character outside the basic plane; now and then far too long.
    QString randomName(int maxLength)
    {
        // The pool is chosen anew for each character, so one name mixes the scripts. The
        // half-width voicing marks are characters of their own in these pools and may end up after
        // a letter that takes none, or at the very start.
        static const QString pools[] = {
            QStringLiteral("りんごばなならーめんおにぎりぱん"),
            QStringLiteral("アイスジュースコーヒーパンダ"),
            QStringLiteral("ｱｲｽｶﾞﾊﾟﾝｳﾞﾞﾟｰｯ"),
            QStringLiteral("abcXYZ019!~-"),
            QStringLiteral("  　　"),
            QStringLiteral("林檎牛乳焼"),
        };
        QString name;
        // One name in six is 9 to 20 characters long, whatever maxLength says; the others run from
        // 0 to maxLength, so an empty name is among them. An apple counts as one step but takes
        // two UTF-16 units, so the string's size can exceed this number.
        const int length = chance(6) ? uniform(9, 20) : uniform(0, maxLength);
        for (int i = 0; i < length; ++i) {
            if (chance(40)) {
                name += QStringLiteral("🍎");
                continue;
            }
            const QString& pool = oneOf(pools);
            // Picks a single UTF-16 unit, so the pools may hold only characters of the basic
            // plane. Any other would be cut in half here, which is why the apple is added
            // separately above.
            name += pool.at(uniform(0, int(pool.size()) - 1));
        }
        return name;
    }

    QString randomPrice()
    {
        // Ten equally likely draws: 0 to 5 give one special form each, and the remaining four give
        // a plain multiple of ten from 10 to 600. What counts as a valid price is not decided
        // here; confirm() asks PriceParse about whatever the box holds.
        switch (uniform(0, 9)) {
        case 0:
            return {};
        case 1:
            // The whole range of a signed 16-bit number. Negative prices are wanted: through them
            // a sale's total can fall below 0, and the change can come out larger than the money
            // handed over.
            return QString::number(uniform(-32768, 32767));
        case 2:
            // Values beyond 16 bits on either side; -32768 is the one result that still fits.
            return QString::number(uniform(32768, 99999) * (chance(2) ? 1 : -1));
        case 3:
            // The second part is not padded, so 12 and 5 give 12.5 and not 12.05.
            return QStringLiteral("%1.%2").arg(uniform(0, 999)).arg(uniform(0, 99));
        case 4:
            return NameCleanup::toFullWidth(QString::number(uniform(1, 999)));
        case 5:
            // Forms that other number parsers might take in part, such as an exponent, a
            // hexadecimal prefix or a number with a unit behind it.
            return QString::fromLatin1(oneOf({"abc", "1e3", "+", "1.2.3", "12円", "- 5", "0x10"}));
        default:
            return QString::number(uniform(1, 60) * 10);
        }
    }

    QString numberish()
    {
        // Pieces that look like parts of the register's own lists. The line break among them
        // reaches the box as the Enter key through type().
        static const char* pieces[] = {"1", "20", "円", "\n", "あ", "-", " ", "99"};
        QString text;
        for (int i = uniform(1, 5); i > 0; --i)
            text += QString::fromUtf8(oneOf(pieces));
        return text;
    }

    // ---- the register

    void product()
    {
        const int k = uniform(1, ShopState::SlotCount);
        ShopState& m = m_app.state();
        // The state before the click is copied here, while m is a reference and shows the new
        // state afterwards. The expectations below need both, so these reads have to stay ahead of
        // the click.
        const QString before = describe(m);
        const Amount price = m.ItemPrice(k);
        // Empty when the sum would leave Amount's range. In that case the program is expected to
        // refuse the product, not to sell it at a wrapped total.
        const std::optional<Amount> total = m.SaleTotal.plus(price);
        // The three boxes are joined into one text, which is enough to tell whether any of them
        // changed.
        const QString texts = shown(till().controls().totalDisplay) + shown(till().controls().namesList) +
                              shown(till().controls().pricesList);
        // A product can be pressed by its picture or by its button, and both must have the same
        // effect, so the expectations below do not tell them apart.
        const bool picture = chance(2);
        // No name and a price of 0: no product was registered in the slot.
        const bool empty = m.ItemName(k).isEmpty() && price == Amount(0);
        if (!click(till(),
                   picture ? static_cast<QWidget*>(till().controls().slotPicture(k))
                           : till().controls().slotButton(k),
                   QStringLiteral("product %1 by %2").arg(k).arg(picture ? "picture" : "button")))
            return;
        // An empty slot must do nothing at all: the record, the three boxes, the messages and the
        // character's entries all stay as they were.
        if (empty) {
            count("empty slot pressed");
            expect(describe(m) == before && m_app.dialogs->messages.isEmpty() &&
                       m_app.characters.entries().isEmpty() &&
                       shown(till().controls().totalDisplay) + shown(till().controls().namesList) +
                               shown(till().controls().pricesList) ==
                           texts,
                   m_last + QStringLiteral(": an empty slot sold or said something"));
            return;
        }
        count(total ? "add" : "add refused (out of range)");
        if (!total) {
            // A refusal shows one message and leaves the record as it was, including UndoReady, so
            // a step back possible before the refused add is still possible after it.
            expect(stopMessages(InputError) == 1,
                   m_last + QStringLiteral(": an overflowing add gives one message"));
            expect(describe(m) == before, m_last + QStringLiteral(": a refused add changed the record"));
            expect(shown(till().controls().totalDisplay) + shown(till().controls().namesList) +
                           shown(till().controls().pricesList) ==
                       texts,
                   m_last + QStringLiteral(": a refused add changed the display"));
            return;
        }
        expect(m_app.dialogs->messages.isEmpty(),
               m_last + QStringLiteral(": an add in range gave a message"));
        // After an add, exactly this product can be taken back, so the price just added must be
        // the one remembered for the step back.
        expect(m.SaleTotal == *total && m.UndoReady == 1 && m.LastPrice == price,
               m_last + QStringLiteral(": the add did not count"));
        // Only the end is compared, because text typed earlier may still stand in front of the new
        // line. While nothing has been typed, check() compares the whole list.
        expect(shown(till().controls().pricesList).endsWith(price.plain() + QStringLiteral("円\r\n")),
               m_last + QStringLiteral(": the prices list does not end with the price"));
        // An add is expected to write the total afresh, so the display can be compared with the
        // record again. The lists only grow, so typed text may remain in them and their flags stay
        // set.
        m_totalTyped = false;
    }

    void stepBack()
    {
        ShopState& m = m_app.state();
        const QString before = describe(m);
        // Read before the click, because a step back that works clears the flag. Only one step is
        // kept: after it, UndoReady must be 0 until another product is added.
        const bool possible = m.UndoReady == 1;
        if (!click(till(), till().controls().backButton, QStringLiteral("もどる")))
            return;
        count(possible ? "step back" : "step back (none possible)");
        if (!possible) {
            // With nothing to take back, the button must change nothing and the character must
            // stay silent.
            expect(describe(m) == before && m_app.characters.entries().isEmpty(),
                   m_last + QStringLiteral(": a step back that is not possible did something"));
            return;
        }
        expect(m.UndoReady == 0, m_last + QStringLiteral(": a second step back stays possible"));
        m_totalTyped = false;
    }

    void reset()
    {
        if (!click(till(), till().controls().resetButton, QStringLiteral("リセット")))
            return;
        count("reset");
        const ShopState& m = m_app.state();
        expect(m.SaleTotal == Amount(0) && m.UndoReady == 0 &&
                   shown(till().controls().totalDisplay) == QStringLiteral("0") &&
                   shown(till().controls().namesList).isEmpty() &&
                   shown(till().controls().pricesList).isEmpty(),
               m_last + QStringLiteral(": the register is not cleared"));
        // The three boxes are empty again, so check() goes back to comparing them strictly with
        // the sale's lines and total.
        m_pricesTyped = false;
        m_namesTyped = false;
        m_totalTyped = false;
    }

    void checkout()
    {
        // Whether the change screen was open already, read before the click. Without it, a screen
        // opened by this checkout could not be told from one left open earlier.
        const bool wasOpen = loaded(screens::Name::Change);
        const Amount total = m_app.state().SaleTotal;
        if (!click(till(), till().controls().checkoutButton, QStringLiteral("かいけい")))
            return;
        settle();
        count(total == Amount(0) ? "checkout (total 0)" : "checkout");
        // Just a total of exactly 0 counts as nothing to pay, and the change screen must then stay
        // open or closed as it was. A total below 0, which negative prices can give, is expected
        // to open the screen like any other.
        if (total == Amount(0)) {
            expect(loaded(screens::Name::Change) == wasOpen,
                   m_last + QStringLiteral(": a checkout of 0 opened the change screen"));
            return;
        }
        expect(loaded(screens::Name::Change) && change().isVisible(),
               m_last + QStringLiteral(": checkout did not show the change screen"));
        // The total on the change screen is compared only when this checkout opened it. The
        // receipt's total, checked below, must match in either case.
        if (!wasOpen)
            expect(shown(change().controls().totalDisplay) == total.spaced(),
                   m_last + QStringLiteral(": the change screen shows another total"));
        expect(form::text(m_app.registry->receiptScreen().controls().totalDisplay) ==
                   total.spaced() + QStringLiteral("円"),
               m_last + QStringLiteral(": the receipt has another total"));
    }

    void typeIntoRegister()
    {
        const RegisterControls& c = till().controls();
        QWidget* const boxes[] = {c.totalDisplay, c.namesList, c.pricesList};
        QWidget* box = oneOf(boxes);
        typeInto(till(), box, chance(2) ? numberish() : randomName(6));
        // From here on check() no longer compares that box with the sale's lines or total. The
        // flag stays set until an event that rewrites the box clears it. The lists are still
        // compared with the record's own Lists.
        if (box == c.totalDisplay)
            m_totalTyped = true;
        else if (box == c.pricesList)
            m_pricesTyped = true;
        else
            m_namesTyped = true;
    }

    void settings()
    {
        // The two cases have opposite expectations: a screen already open must keep its unsaved
        // text, and a newly opened one must show what the catalogue holds.
        const bool wasOpen = loaded(screens::Name::Registration);
        QString edits;
        if (wasOpen)
            for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
                edits += boxText(f) + u'|';
        note(QStringLiteral("設定(&S)"));
        QAction* action = till().controls().settingsCommand;
        // Leaves here because the next line would use the action.
        if (!expect(action != nullptr, QStringLiteral("the register has no 設定 command")))
            return;
        // The command is triggered directly, without opening the menu it belongs to.
        action->trigger();
        settle();
        count(wasOpen ? "settings (open already)" : "settings");
        if (!expect(loaded(screens::Name::Registration) && list().isVisible(),
                    m_last + QStringLiteral(": the registration screen is not shown")))
            return;
        // Choosing the command again must not reload the boxes. They are compared as one joined
        // text, with a separator so that text moving from one box to the next would be noticed.
        if (wasOpen) {
            QString now;
            for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
                now += boxText(f) + u'|';
            expect(now == edits, m_last + QStringLiteral(": the open screen lost its edits"));
            return;
        }
        // A new screen shows the stored record; only the user's name goes through its check at load.
        for (int f = 0; f < CatalogueRecord::FieldCount; ++f) {
            // m_stored is what the last successful confirm wrote, or what begin() read, so this
            // also shows that closing and reopening the screen brings the saved record back.
            QString stored = m_stored.fields.at(f);
            if (f == CatalogueRecord::UserField)
                stored = NameCleanup::checkUserName(stored).cleaned;
            expect(boxText(f) == stored, m_last + QStringLiteral(": box %1 shows [%2], stored [%3]")
                                                      .arg(f + 1)
                                                      .arg(boxText(f), m_stored.fields.at(f)));
        }
    }

    // ---- the change screen

    void money()
    {
        const int yen = oneOf(Money);
        const bool picture = chance(2);
        ShopState& m = m_app.state();
        // Empty when this piece would take the money handed over out of range; the program must
        // then refuse it.
        const std::optional<Amount> after = m.Tendered.plus(Amount(qint16(yen)));
        QPushButton* button = change().controls().moneyButtonFor(yen);
        if (!button->isVisible()) { // calculated: only calculate, clear and receipt
            note(QStringLiteral("money %1 (hidden)").arg(yen));
            return;
        }
        const Amount before = m.Tendered;
        if (!click(change(),
                   picture ? static_cast<QWidget*>(change().controls().moneyPictureFor(yen)) : button,
                   QStringLiteral("money %1 by %2").arg(yen).arg(picture ? "picture" : "button")))
            return;
        count(after ? "money" : "money refused (out of range)");
        // A refusal gives one message and keeps the earlier sum. The piece is not counted in part.
        if (!after) {
            expect(stopMessages(InputError) == 1 && m.Tendered == before,
                   m_last + QStringLiteral(": too much money was not refused cleanly"));
            return;
        }
        expect(m.Tendered == *after && m_app.dialogs->messages.isEmpty(),
               m_last + QStringLiteral(": the money did not count"));
    }

    void moneyBurst()
    {
        // Presses the largest money until the sum runs out of range, which single random presses
        // seldom reach. From 0, the 33rd press would make 33000, more than a qint16 holds.
        const int presses = uniform(20, 40);
        for (int i = 0; i < presses && m_failure.isEmpty(); ++i) {
            if (!change().controls().moneyButtonFor(1000)->isVisible())
                return;
            // Cleared before each press, so that every press is judged with its own messages.
            m_app.dialogs->messages.clear();
            click(change(), change().controls().moneyButtonFor(1000),
                  QStringLiteral("1000 yen, press %1 of %2").arg(i + 1).arg(presses));
            // The last press is left to step(), which runs the same check after the event.
            if (i + 1 < presses)
                check(m_last);
        }
    }

    void calculate()
    {
        ShopState& m = m_app.state();
        // Subtracted in 64 bits so that an out-of-range change shows as such and does not wrap.
        // With 30000 handed over and a total of -5000 this is 35000. The sign and size of this
        // number choose the outcome expected below.
        const qint64 wide = qint64(m.Tendered.value()) - m.SaleTotal.value();
        const QString before = describe(m);
        const QString display = shown(change().controls().changeDisplay);
        if (!click(change(), change().controls().calculateButton, QStringLiteral("けいさん")))
            return;
        count(wide < 0             ? "calculate (too little)"
              : wide > Amount::Max ? "calculate refused (out of range)"
              : wide > 1000        ? "calculate (over 1000, no coins)"
                                   : "calculate");
        // Too little money is not an error message. The child gets a notice and hears what is
        // missing, while the record and the change display stay as they were.
        if (wide < 0) {
            expect(m_app.dialogs->messages.isEmpty() && describe(m) == before &&
                       shown(change().controls().changeDisplay) == display && saysWhatIsMissing(wide),
                   m_last + QStringLiteral(": too little money changed something or did not say so"));
            return;
        }
        // Here too much is wrong rather than too little: the change itself does not fit an Amount,
        // so one message is expected and the record must not change.
        if (wide > Amount::Max) {
            expect(stopMessages(InputError) == 1 && describe(m) == before,
                   m_last + QStringLiteral(": an out-of-range change was not refused cleanly"));
            return;
        }
        // With the practice on, calculating starts a count instead of giving the answer. The
        // change is fixed in the record, but the display must hide it and the coin grid must stay
        // out of sight.
        if (m.Count.stage == ChangeCount::Stage::Counting) {
            expect(shown(change().controls().changeDisplay) == texts::changeScreen::Unknown &&
                       m.Count.change == Amount(qint16(wide)) && drawerOffersTheLevelsMoney(m) &&
                       !change().controls().coinSlot(1)->isVisible(),
                   m_last + QStringLiteral(": practice does not show the tray instead of the change"));
            return;
        }
        // From here on the change lies between 0 and Amount::Max, so the casts to qint16 lose
        // nothing. With 1000 handed over for 120, the display must read 880.
        expect(shown(change().controls().changeDisplay) == Amount(qint16(wide)).spaced(),
               m_last + QStringLiteral(": the change shows %1, not %2")
                            .arg(shown(change().controls().changeDisplay))
                            .arg(wide));
        // Every change is laid out whole, and the grid shows exactly that layout: the till's, or once a count
        // was under way, in the money its tray offered.
        const QList<Tendering::Place> places = m.Count.kinds.isEmpty()
                                                   ? Tendering::LayoutChange(qint16(wide))
                                                   : Tendering::LayoutChange(qint16(wide), m.Count.kinds);
        // Adds the layout up again independently. A change of 880 laid out as one 500, three 100,
        // one 50 and three 10 comes to 500 + 300 + 50 + 30 = 880; a layout that dropped a kind
        // would fall short.
        int laidOut = 0;
        for (const Tendering::Place& place : places)
            laidOut += place.yen * place.count;
        expect(laidOut == wide,
               m_last + QStringLiteral(": %1 laid out of a change of %2").arg(laidOut).arg(wide));
        for (int i = 0; i < ChangeControls::CoinSlotCount; ++i) {
            const form::PictureBox* slot = change().controls().coinSlots.at(std::size_t(i));
            const bool placed = i < places.size();
            // Slots beyond the layout must have neither a picture nor an accessible name.
            // Otherwise coins of an earlier change could still be seen or read out.
            expect(slot->hasPicture() == placed &&
                       slot->accessibleName() ==
                           (placed ? texts::changeScreen::laidOut(places.at(i).yen, places.at(i).count)
                                   : QString()),
                   m_last + QStringLiteral(": coin slot %1 does not show the change's layout").arg(i + 1));
        }
        // The 1000 button stands for the money controls as a group, which give way to the coin
        // grid once the change is calculated.
        expect(!change().controls().moneyButtonFor(1000)->isVisible() &&
                   change().controls().coinSlot(1)->isVisible(),
               m_last + QStringLiteral(": the coin grid is not shown"));
    }

    // ---- practice

    void practiceSwitch()
    {
        ShopState& m = m_app.state();
        const bool was = m.CountChange;
        note(QStringLiteral("れんしゅう: おつりを じぶんで かぞえる"));
        // The command's check mark and the record's flag must flip together, since the first is
        // what the adult sees and the second is what the program acts on.
        till().controls().countChangeCommand->trigger();
        count("practice switched");
        expect(m.CountChange == !was && till().controls().countChangeCommand->isChecked() == !was,
               m_last + QStringLiteral(": the switch did not turn"));
    }

    // The drawer shows exactly the kinds its count's level offers, and they can lay the change.
    bool drawerOffersTheLevelsMoney(const ShopState& m)
    {
        // Compares in both directions: a piece on offer must be visible, and one that is not on
        // offer must be hidden.
        for (const int yen : ChangeCount::Pieces)
            if (change().controls().drawerButtonFor(yen)->isVisible() != m.Count.kinds.contains(yen))
                return false;
        // No result means that the change cannot be made from these kinds, as 5 yen could not be
        // made from 10s and 100s. The child would then have no way to finish the count.
        return bool(Lessons::FewestPieces(m.Count.change.value(), m.Count.kinds));
    }

    // A piece from the drawer into the tray, or one taken back from it: a kind the tray offers.
    void tray(bool put)
    {
        ShopState& m = m_app.state();
        const QList<int>& kinds = m.Count.kinds;
        // With no kinds there is nothing to pick from, so the draw below would have no valid
        // range. The screen must then not offer to check a count either.
        if (kinds.isEmpty()) {
            expect(change().controls().doneButton->isHidden(), QStringLiteral("a count offers no money"));
            return;
        }
        const int yen = kinds.at(uniform(0, int(kinds.size()) - 1));
        // The tray's counts are kept by position among the pieces, so the yen value has to be
        // turned into an index first.
        const std::size_t i = ChangeControls::pieceIndex(yen);
        const ChangeControls& c = change().controls();
        QWidget* target =
            put ? (chance(2) ? static_cast<QWidget*>(c.drawerPictureFor(yen)) : c.drawerButtonFor(yen))
                : (chance(2) ? static_cast<QWidget*>(c.trayPictureFor(yen)) : c.trayButtonFor(yen));
        // There is nothing to take back, so there is nothing to click; the control must be hidden
        // instead.
        if (!put && m.Count.tray.at(i) == 0) {
            expect(target->isHidden(), QStringLiteral("an empty kind shows in the tray"));
            return;
        }
        const int before = m.Count.tray.at(i);
        // Taking back adds the negative value: 100 yen out of a tray of 350 leaves 250.
        const std::optional<Amount> after = m.Count.traySum.plus(Amount(qint16(put ? yen : -yen)));
        if (!click(change(), target, QStringLiteral("%1 %2 yen").arg(put ? "tray +" : "tray -").arg(yen)))
            return;
        // Only putting a piece in can be refused. A piece taken back is in the tray, so the sum is
        // at least its value and stays at 0 or above, which is why the expectation further down
        // uses the sum without testing it.
        if (put && !after) {
            count("tray refused (out of range)");
            expect(stopMessages(InputError) == 1 && m.Count.tray.at(i) == before,
                   m_last + QStringLiteral(": a full tray was not refused cleanly"));
            return;
        }
        count(put ? "tray put" : "tray take back");
        // Three things must agree after the click: the number of this piece, the tray's sum, and
        // the sum the character says aloud.
        expect(m.Count.tray.at(i) == before + (put ? 1 : -1) && m.Count.traySum == *after &&
                   m_app.characters.entries().contains(QStringLiteral("change: Speak ") +
                                                       texts::withYen(*after)),
               m_last + QStringLiteral(": the tray did not follow or its sum was not said"));
    }

    void checkTray()
    {
        ShopState& m = m_app.state();
        // Right when it adds up and, where the count asks for them, in the fewest pieces of its money.
        Lessons::Pieces laid{};
        // The tray and the lesson code order their pieces separately, so each count is moved
        // through moneyIndex instead of being copied by position.
        for (std::size_t i = 0; i < ChangeCount::Pieces.size(); ++i)
            laid.at(std::size_t(Lessons::moneyIndex(ChangeCount::Pieces.at(i)))) = m.Count.tray.at(i);
        const std::optional<Lessons::Pieces> fewest =
            Lessons::FewestPieces(m.Count.change.value(), m.Count.kinds);
        // The sum decides first. For a change of 150, three 50s add up, but where 100 is also
        // offered and the fewest pieces are asked for, 3 pieces against the possible 2 are not
        // right yet. Only the number of pieces is compared.
        const bool right =
            m.Count.traySum == m.Count.change &&
            (!m.Count.fewestAsked || (fewest && Lessons::countOf(laid) == Lessons::countOf(*fewest)));
        // The counting practice's second miss on a sale shows the answer.
        const bool secondMiss =
            !right && m.Count.practiceLevel > 0 && m.Practice && m.Practice->progress.missesOnTask == 1;
        // Decided before the click, because the click itself updates the count of misses: one miss
        // already recorded means that a wrong answer now is the second.
        const bool nowShown = right || secondMiss;
        if (!click(change(), change().controls().doneButton, QStringLiteral("できた")))
            return;
        count(right ? "check (right)" : secondMiss ? "check (answer shown)" : "check (not yet)");
        // The change may appear exactly when the count is over, by a right answer or by the second
        // miss; otherwise the display must go on hiding it.
        expect(nowShown == (m.Count.stage == ChangeCount::Stage::Shown) &&
                   shown(change().controls().changeDisplay) ==
                       (nowShown ? m.Count.change.spaced() : texts::changeScreen::Unknown),
               m_last + QStringLiteral(": the check answered wrong"));
    }

    // The change screen's notice line and its character say how much money is still missing.
    bool saysWhatIsMissing(qint64 wide)
    {
        // Called with a negative difference: 100 handed over for 120 gives -20, so 20 is missing.
        // Where the missing sum does not fit an Amount, the wording without a number is expected.
        const std::optional<Amount> missing = Amount::fromWide(-wide);
        const QString words =
            missing ? texts::shopModel::stillMissing(*missing) : texts::shopModel::MoneyMissing;
        return shown(change().controls().notice) == words &&
               m_app.characters.entries().contains(QStringLiteral("change: Speak ") + words);
    }

    void receipt()
    {
        ShopState& m = m_app.state();
        const qint64 wide = qint64(m.Tendered.value()) - m.SaleTotal.value();
        // Copied because a successful receipt sets the record's money back to 0, while the receipt
        // must still show what was handed over.
        const Amount tendered = m.Tendered;
        const QString before = describe(m);
        // The receipt has to wait while the practice is on or a count is under way, unless the
        // change for this very total and this money has been shown. Read before the click, since a
        // successful receipt ends the sale.
        const bool practiceWaits = (m.CountChange || m.Count.stage == ChangeCount::Stage::Counting) &&
                                   !m.Count.shownFor(m.SaleTotal, m.Tendered);
        if (!click(change(), change().controls().receiptButton, QStringLiteral("レシート")))
            return;
        settle();
        // The outcomes have an order: too little money comes first, then a change out of range,
        // then an uncounted change. The branches below follow the same order, so the counter and
        // the expectation agree on the case.
        count(wide < 0             ? "receipt refused (too little)"
              : wide > Amount::Max ? "receipt refused (out of range)"
              : practiceWaits      ? "receipt refused (not counted)"
                                   : "receipt");
        if (wide < 0) {
            expect(m_app.dialogs->messages.isEmpty() && describe(m) == before &&
                       loaded(screens::Name::Change) && saysWhatIsMissing(wide),
                   m_last + QStringLiteral(": a receipt with too little money was not refused cleanly"));
            return;
        }
        if (wide <= Amount::Max && practiceWaits) {
            expect(
                m_app.dialogs->messages.isEmpty() && describe(m) == before && loaded(screens::Name::Change) &&
                    shown(change().controls().notice) == texts::shopModel::CountFirst,
                m_last + QStringLiteral(": a receipt before the change was counted was not refused cleanly"));
            return;
        }
        if (wide > Amount::Max) {
            expect(stopMessages(InputError) == 1 && describe(m) == before && loaded(screens::Name::Change),
                   m_last + QStringLiteral(": an out-of-range receipt was not refused cleanly"));
            return;
        }
        ReceiptScreen& r = m_app.registry->receiptScreen();
        // The change screen must be gone, not just hidden, because check() expects money in the
        // record only while that screen is loaded.
        expect(!loaded(screens::Name::Change) && r.isVisible(),
               m_last + QStringLiteral(": the receipt did not show"));
        expect(m.SaleTotal == Amount(0) && m.Tendered == Amount(0) && m.UndoReady == 0,
               m_last + QStringLiteral(": the register is not cleared"));
        // With 1000 handed over for 120, the receipt must show 1000 and 880, although the record
        // already holds 0 for both the sale and the money.
        expect(shown(r.controls().tenderedDisplay) == tendered.spaced() + QStringLiteral("円") &&
                   shown(r.controls().changeDisplay) == Amount(qint16(wide)).spaced() + QStringLiteral("円"),
               m_last + QStringLiteral(": the receipt shows %1 / %2")
                            .arg(shown(r.controls().tenderedDisplay), shown(r.controls().changeDisplay)));
        m_pricesTyped = false;
        m_namesTyped = false;
        m_totalTyped = false;
    }

    // ---- the receipt

    void print()
    {
        ReceiptScreen& r = m_app.registry->receiptScreen();
        // Taken before printing, to show that the printing left the contents of the screen alone.
        const QString texts = shown(r.controls().namesList) + shown(r.controls().pricesList) +
                              shown(r.controls().totalDisplay) + shown(r.controls().changeDisplay);
        if (!click(r, r.controls().printButton, QStringLiteral("いんさつ")))
            return;
        count("print");
        const QList<FakeDialogs::Message>& messages = m_app.dialogs->messages;
        // Leaves unless there is exactly one message, because the path is read from it next.
        if (!expect(messages.size() == 1 && !messages.first().stop,
                    m_last + QStringLiteral(": printing to a file was not told")))
            return;
        // The message names the file; it is removed again so that a long soak does not fill the disk.
        const QString told = messages.first().text;
        // The path is the text after the last line break. Without a line break lastIndexOf gives
        // -1, and the whole text is taken.
        const QString pdf = told.mid(told.lastIndexOf(u'\n') + 1);
        // A file that does not exist has size 0, so this covers both a missing and an empty PDF.
        expect(QFileInfo(pdf).size() > 0, m_last + QStringLiteral(": no PDF at %1").arg(pdf));
        QFile::remove(pdf);
        expect(r.controls().printButton->isVisible() && r.controls().closeButton->isVisible() &&
                   r.controls().border->isVisible(),
               m_last + QStringLiteral(": buttons or frame stay hidden after printing"));
        expect(shown(r.controls().namesList) + shown(r.controls().pricesList) +
                       shown(r.controls().totalDisplay) + shown(r.controls().changeDisplay) ==
                   texts,
               m_last + QStringLiteral(": printing changed the receipt"));
    }

    // ---- the registration screen

    QString boxText(int field) { return form::text(list().controls().fieldBox(field)); }

    void editName()
    {
        const int k = uniform(1, ShopState::SlotCount);
        const QString name = randomName(8);
        typeInto(list(), list().controls().nameBox(k), name);
        if (chance(3))
            return; // the box keeps the focus for now; the name is checked when it is left
        QLineEdit* box = list().controls().nameBox(k);
        // Read back from the box rather than taken from the typed name, because typeInto() often
        // adds to text that was already there.
        const QString typed = box->text();
        note(QStringLiteral("leave name box %1").arg(k));
        // The box is told that it lost the focus, but the application's focus does not move.
        // sendEvent returns after the handler has run, so the result can be read on the next
        // lines.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &leave);
        const NameCleanup::NameCheck check = NameCleanup::checkProductName(typed);
        count(check.tooLong ? "name refused (too long)" : "name checked");
        // A name that is too long must stay in the box for the adult to shorten, with one message;
        // the same check, run here on the same text, says what should be left.
        expect(box->text() == check.cleaned,
               m_last + QStringLiteral(": [%1] became [%2]").arg(typed, box->text()));
        expect(stopMessages(InputError) == (check.tooLong ? 1 : 0),
               m_last + QStringLiteral(": wrong messages"));
    }

    void editPrice()
    {
        const int k = uniform(1, ShopState::SlotCount);
        // Nothing is expected at this point: a price is judged at the confirm, so unreadable text
        // may stay in the box until then.
        typeInto(list(), list().controls().priceBox(k), randomPrice());
    }

    void editPicture()
    {
        // Mixes pictures of the sample shop with the unreadable one, an empty path, and the
        // catalogue file, which exists but is no picture. goodPicture() later decides which of
        // them a confirm should accept.
        static const char* pictures[] = {"ringo.jpg",   "banana.jpg", "pan.jpg",  "broken.jpg",
                                         "missing.jpg", "",           "100e.gif", "pipora.mdb"};
        const int k = uniform(1, ShopState::SlotCount);
        QString path = QString::fromUtf8(oneOf(pictures));
        if (chance(3) && !path.isEmpty())
            path = m_app.path(path); // a full path, as the dialog gives
        QWidget* box = list().controls().pictureBox(k);
        note(QStringLiteral("picture %1 = [%2]").arg(k).arg(path));
        // Always cleared, unlike in typeInto(), since a path added to another path would almost
        // never name a file.
        clearBox(box);
        type(box, path);
    }

    void browse()
    {
        static const char* pictures[] = {"ringo.jpg", "aisu.jpg", "juice.jpg", "onigiri.jpg"};
        const int k = uniform(1, ShopState::SlotCount);
        // Left empty, this stands for the person cancelling the file dialog.
        std::optional<QString> answer;
        if (chance(2))
            answer = m_app.path(QString::fromUtf8(oneOf(pictures)));
        const QString before = list().controls().pictureBox(k)->text();
        // The answer has to be in place before the click, because the dialog is asked for it while
        // the click is handled.
        m_app.dialogs->fileAnswers = {answer};
        count(answer ? "browse" : "browse cancelled");
        if (!click(list(), list().controls().browseButton(k),
                   QStringLiteral("参照 %1 → %2").arg(k).arg(answer.value_or("cancel"))))
            return;
        // A cancelled dialog must leave the box as it was.
        expect(list().controls().pictureBox(k)->text() == answer.value_or(before),
               m_last + QStringLiteral(": wrong picture box"));
    }

    void editUser()
    {
        QLineEdit* box = list().controls().userNameBox;
        // Without this the box would stay over its limit, since typing usually adds to it, and
        // most later names would be refused as well.
        if (NameCleanup::visibleLength(box->text()) > NameCleanup::UserNameLimit)
            clearBox(box); // a name refused before is mended first
        const QString typed = randomName(6);
        typeInto(list(), list().controls().userNameBox, typed);
        // Every keystroke is checked; a name grown too long is refused and stays in the box as typed.
        const NameCleanup::NameCheck check = NameCleanup::checkUserName(box->text());
        expect(check.cleaned == box->text(),
               m_last + QStringLiteral(": the user's box holds [%1]").arg(box->text()));
        // Asks for at least one message and not exactly one, because each further key on a name
        // that is too long may bring another.
        expect(!check.tooLong || stopMessages(InputError) > 0,
               m_last + QStringLiteral(": a user's name too long was not refused"));
    }

    bool goodPicture(const QString& path) const
    {
        // No picture is allowed. A relative name is looked up in the shop directory, while a full
        // path is used as it is. The image is really loaded, so a file that merely exists does not
        // pass.
        return path.isEmpty() || LoadPicture(m_app.state().StartDir.filePath(path)).has_value();
    }

    // What an adult does after a refused confirm: types a good name, price and picture (or none) into every
    // slot whose name, price or picture was refused.
    void mend()
    {
        note(QStringLiteral("mend the refused boxes"));
        count("mend");
        QLineEdit* user = list().controls().userNameBox;
        if (NameCleanup::visibleLength(user->text()) > NameCleanup::UserNameLimit)
            clearBox(user);
        for (int k = 1; k <= ShopState::SlotCount; ++k) {
            QLineEdit* name = list().controls().nameBox(k);
            if (NameCleanup::visibleLength(name->text()) > NameCleanup::ProductNameLimit) {
                clearBox(name);
                // The new name is random too and can run to 20 characters, so mending does not
                // promise a successful confirm. confirm() judges the boxes again afterwards.
                type(name, randomName(4));
            }
            QLineEdit* price = list().controls().priceBox(k);
            // An empty price is left alone, because a confirm takes it as 0.
            if (!price->text().isEmpty() && !PriceParse::parse(price->text())) {
                clearBox(price);
                type(price, QString::number(uniform(1, 60) * 10));
            }
            QLineEdit* picture = list().controls().pictureBox(k);
            if (!goodPicture(picture->text())) {
                clearBox(picture);
                type(picture, chance(2) ? QString() : QStringLiteral("pan.jpg"));
            }
        }
    }

    void confirm()
    {
        // Mended half the time, so that both accepted and refused confirms keep occurring. It has
        // to happen before the snapshots below, which read the boxes.
        if (chance(2))
            mend();
        ShopState& m = m_app.state();
        // The record, the file, the boxes and the register's buttons are all captured before the
        // click: a refusal must leave the record, the file and the buttons untouched, and an
        // acceptance must carry the boxes into them.
        const QString before = describe(m);
        const QByteArray hash = fileHash(m_catalogue);
        CatalogueRecord expected;
        bool good = true;
        for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
            expected.fields.at(f) = boxText(f);
        QString register_;
        for (QPushButton* button : till().controls().slotButtons)
            register_ += shown(button) + u'|';
        // The click takes the focus from the box that has it; a name box left that way is checked first,
        // and the confirm then goes on with what the check left in it.
        // A name refused there stays in its box, and the confirm refuses it in turn.
        int nameMessages = 0;
        // Only one widget can have the focus, so at most one name box is checked by leaving it and
        // at most one extra message is added. This changes the expected name, so it comes before
        // the name's length is judged.
        for (int k = 1; k <= ShopState::SlotCount; ++k) {
            if (QApplication::focusWidget() == list().controls().nameBox(k)) {
                const NameCleanup::NameCheck check = NameCleanup::checkProductName(expected.name(k));
                expected.name(k) = check.cleaned;
                nameMessages = check.tooLong ? 1 : 0;
            }
            // Taken by reference, so that the 0 standing in for an empty price also becomes part
            // of the record expected in the catalogue.
            QString& price = expected.price(k);
            if (price.isEmpty())
                price = QStringLiteral("0");
            // One bad slot is enough to refuse the whole confirm; there is no saving of just the
            // good ones.
            good = good && NameCleanup::visibleLength(expected.name(k)) <= NameCleanup::ProductNameLimit &&
                   PriceParse::parse(price) && goodPicture(expected.picture(k));
        }
        good = good && NameCleanup::visibleLength(expected.user()) <= NameCleanup::UserNameLimit;
        // Every picture of the soak's shop lies inside it: the catalogue keeps it relative to the shop.
        for (int k = 1; k <= ShopState::SlotCount; ++k)
            if (!expected.picture(k).isEmpty())
                expected.picture(k) = ShopPictures::relativeInside(
                    m.StartDir.path(), m.StartDir.absoluteFilePath(expected.picture(k)));
        if (!click(list(), list().controls().confirmButton, QStringLiteral("これでよし")))
            return;
        settle();
        count(good ? "confirm" : "confirm refused (name, price or picture)");
        // One message comes from the confirm, plus one if leaving the focused name box had already
        // refused its name. The screen stays open so that the boxes can be corrected.
        if (!good) {
            expect(stopMessages(InputError) == 1 + nameMessages && loaded(screens::Name::Registration),
                   m_last + QStringLiteral(": a bad name, price or picture was not refused (%1)")
                                .arg(messageTexts()));
            expect(describe(m) == before, m_last + QStringLiteral(": a refused confirm changed the record"));
            QString now;
            for (QPushButton* button : till().controls().slotButtons)
                now += shown(button) + u'|';
            expect(now == register_, m_last + QStringLiteral(": a refused confirm changed the register"));
            // The hash covers the file's bytes, so even a write that put the same values back
            // could be noticed.
            expect(fileHash(m_catalogue) == hash,
                   m_last + QStringLiteral(": a refused confirm changed the file"));
            return;
        }
        expect(m_app.dialogs->messages.size() == nameMessages && !loaded(screens::Name::Registration),
               m_last + QStringLiteral(": a good confirm did not close the screen (%1)").arg(messageTexts()));
        for (int k = 1; k <= ShopState::SlotCount; ++k) {
            // The price can be parsed without a test here, because a price that does not parse
            // would have made the confirm a refused one.
            expect(m.ItemName(k) == expected.name(k) &&
                       m.ItemPrice(k) == *PriceParse::parse(expected.price(k)) &&
                       m.ItemPicture(k) == expected.picture(k),
                   m_last + QStringLiteral(": slot %1 is not in the shared record").arg(k));
            expect(shown(till().controls().slotButton(k)) == expected.name(k),
                   m_last + QStringLiteral(": slot %1 is not on the register").arg(k));
        }
        expect(m.UserName == expected.user(),
               m_last + QStringLiteral(": the shared record does not hold the user's name"));
        expect(shown(till().controls().userNameBanner) == expected.user(),
               m_last + QStringLiteral(": the banner is not the user's name"));
        // From now on the catalogue must hold this record, and check() compares the file with it
        // right after this event.
        m_stored = expected;
        // The first confirm in an empty catalogue creates its record, so the count goes from 0 to
        // 1. Later confirms must replace that record and leave the count at 1.
        m_storedCount = std::max(m_storedCount, 1);
    }

    // ---- the checks after every event

    bool readCatalogue(CatalogueRecord& record, int& count, QString& error) const
    {
        // Opens the file with a connection of its own each time, so the checks see what is stored
        // on disk and not what the program holds in memory.
        CatalogueConnection connection;
        if (const Outcome<void> opened = connection.open(m_catalogue); !opened) {
            error = opened.refusal().message;
            return false;
        }
        CatalogueTable table;
        if (const Outcome<void> opened = table.open(connection); !opened) {
            error = opened.refusal().message;
            // The connection is already open at this point, so it has to be closed on this way out
            // too.
            connection.close();
            return false;
        }
        // Taken into the caller's variables before the table and the connection are closed.
        record = table.record();
        count = table.recordCount();
        table.close();
        connection.close();
        return true;
    }

    int topLevelCount(const QString& name) const
    {
        // Counts hidden windows as well, so a screen that was left behind instead of being
        // destroyed is found even when nobody can see it.
        int n = 0;
        for (const QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == name;
        return n;
    }

    // Runs after the start, after every event and between the presses of a burst, so it must only
    // read. It tests everything even after a failure, while expect() keeps just the first finding.
    bool check(const QString& after)
    {
        const ShopState& m = m_app.state();
        const QString at = QStringLiteral("after %1: ").arg(after);

        expect(m.UndoReady == 0 || m.UndoReady == 1, at + QStringLiteral("UndoReady is %1").arg(m.UndoReady));
        // A step back subtracts the last price from the total. While it is on offer, the result
        // must fit an Amount, or pressing もどる could not be carried out.
        if (m.UndoReady == 1)
            expect(m.SaleTotal.minus(m.LastPrice).has_value(),
                   at + QStringLiteral("the step back is out of range"));

        // The sale's lines add up to its total, whatever was typed into the register's boxes; the lists show
        // exactly those lines, as long as nobody typed into them since they were last cleared.
        qint64 sum = 0;
        // Rebuilds both lists from the sale's lines, one entry per line with the line break the
        // boxes use, and adds up the prices in 64 bits so that the sum cannot wrap.
        QString names;
        QString prices;
        for (const SaleLine& line : m.Lines) {
            sum += line.price.value();
            names += line.name + QStringLiteral("\r\n");
            prices += line.price.plain() + QStringLiteral("円\r\n");
        }
        expect(sum == m.SaleTotal.value(),
               at + QStringLiteral("the sale's lines add up to %1, the total is %2")
                        .arg(sum)
                        .arg(m.SaleTotal.value()));
        // Whatever was typed, the lists show the sale's lists as the shared record keeps them.
        expect(shown(till().controls().namesList) == m.Lists.names &&
                   shown(till().controls().pricesList) == m.Lists.prices,
               at + QStringLiteral("the lists show [%1|%2], the shared record keeps [%3|%4]")
                        .arg(shown(till().controls().namesList), shown(till().controls().pricesList),
                             m.Lists.names, m.Lists.prices));
        // Typed text makes the box differ from the sale's lines for good reason, so this
        // comparison waits until an event has cleared the box.
        if (!m_namesTyped)
            expect(shown(till().controls().namesList) == names,
                   at + QStringLiteral("the names list shows [%1], the sale's lines are [%2]")
                            .arg(shown(till().controls().namesList), names));
        if (!m_pricesTyped)
            expect(shown(till().controls().pricesList) == prices,
                   at + QStringLiteral("the prices list shows [%1], the sale's lines are [%2]")
                            .arg(shown(till().controls().pricesList), prices));
        // The display pads its number with spaces, so it is trimmed and compared as a number.
        if (!m_totalTyped)
            expect(shown(till().controls().totalDisplay).trimmed().toInt() == m.SaleTotal.value(),
                   at + QStringLiteral("the total display shows [%1]")
                            .arg(shown(till().controls().totalDisplay)));

        // Money: handed over only on an open change screen, never below 0, and shown as it stands.
        expect(m.Tendered.value() >= 0, at + QStringLiteral("Tendered is %1").arg(m.Tendered.value()));
        // Closing the change screen has to take the money with it. A sum left over would count
        // towards the next sale.
        if (loaded(screens::Name::Change))
            expect(shown(change().controls().tenderedDisplay).trimmed().toInt() == m.Tendered.value(),
                   at + QStringLiteral("the change screen shows [%1] handed over")
                            .arg(shown(change().controls().tenderedDisplay)));
        else
            expect(m.Tendered == Amount(0),
                   at + QStringLiteral("money is handed over without the change screen"));

        // Practice: the tray's sum is what its pieces add up to, and the change stays hidden while counting.
        qint64 traySum = 0;
        // Worked out again from the pieces in 64 bits. It is tested at every stage and not only
        // while counting, so a tray must be emptied together with its sum.
        for (std::size_t i = 0; i < ChangeCount::Pieces.size(); ++i)
            traySum += qint64(m.Count.tray.at(i)) * ChangeCount::Pieces.at(i);
        expect(traySum == m.Count.traySum.value(), at + QStringLiteral("the tray holds %1, its sum says %2")
                                                            .arg(traySum)
                                                            .arg(m.Count.traySum.value()));
        if (loaded(screens::Name::Change) && m.Count.stage == ChangeCount::Stage::Counting)
            expect(shown(change().controls().changeDisplay) == texts::changeScreen::Unknown,
                   at + QStringLiteral("the change shows while the child counts it"));
        // The change screen shows the view its count stands in: the money only while handing over, the
        // drawer only while counting, the tray then and once counted right, coins only laid out.
        if (loaded(screens::Name::Change)) {
            const ChangeControls& c = change().controls();
            const Counting::View view = Counting::ViewOf(m.Count);
            // True when at least one coin is really on view: its slot is not hidden and has a
            // picture.
            bool coins = false;
            for (const form::PictureBox* slot : c.coinSlots)
                coins = coins || (!slot->isHidden() && slot->hasPicture());
            // The first three conditions work both ways: a control is shown exactly in its own
            // views. The coins work one way only, since a change of 0 may have none to show.
            // isHidden tells whether the control itself was hidden, whatever the state of the
            // window around it.
            expect(!c.moneyButtonFor(1000)->isHidden() == (view == Counting::View::HandingOver) &&
                       !c.doneButton->isHidden() == (view == Counting::View::Counting) &&
                       !c.trayFrame->isHidden() ==
                           (view == Counting::View::Counting || view == Counting::View::CountedRight) &&
                       (!coins || view == Counting::View::LaidOut),
                   at + QStringLiteral("the change screen does not show the view of its count (%1)")
                            .arg(int(view)));
        }

        // One window per screen, and exactly the screens the registry holds.
        for (const screens::Name name : {screens::Name::Register, screens::Name::Change,
                                         screens::Name::Receipt, screens::Name::Registration}) {
            // Looked up by the number of the enumerator, so the names have to stand in the order
            // of screens::Name.
            static const char* names[] = {"register", "change", "receipt", "registration"};
            const QString objectName = QString::fromLatin1(names[int(name)]);
            const int n = topLevelCount(objectName);
            // Exactly one window while loaded and none otherwise, so both a second copy and a
            // leftover window are found.
            expect(n == (loaded(name) ? 1 : 0),
                   at + QStringLiteral("%1 windows of %2").arg(n).arg(objectName));
        }
        expect(till().isVisible(), at + QStringLiteral("the register is not visible"));

        for (const FakeDialogs::Message& msg : m_app.dialogs->messages)
            expect(!msg.text.isEmpty() &&
                       (msg.title == InputError || msg.title == QStringLiteral("いんさつ")),
                   at + QStringLiteral("unexpected message [%1] %2").arg(msg.title, msg.text));

        // The catalogue opens, holds at most one record, and only a confirm changes it.
        CatalogueRecord stored;
        int count = 0;
        QString error;
        // The fields are compared only if the file could be read; otherwise the record here is
        // empty and would add nothing to the failure already kept.
        if (expect(readCatalogue(stored, count, error),
                   at + QStringLiteral("the catalogue does not open: ") + error)) {
            expect(count == m_storedCount, at + QStringLiteral("the catalogue holds %1 records").arg(count));
            for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
                expect(
                    stored.fields.at(f) == m_stored.fields.at(f),
                    at + QStringLiteral("the catalogue's %1 is [%2], expected [%3]")
                             .arg(CatalogueRecord::fieldName(f), stored.fields.at(f), m_stored.fields.at(f)));
        }
        // Tells whether the whole run has been clear of failures so far, not just this call.
        return m_failure.isEmpty();
    }

    // Only a reference: the fixture has to outlive this object, which main() ensures by creating
    // it first.
    AppFixture& m_app;
    std::mt19937_64 m_rng;
    qint64 m_index = 0;
    QString m_catalogue;
    bool m_printing = false;
    // What the catalogue file must hold now. It follows confirmed edits only; text still in the
    // registration boxes is not part of it.
    CatalogueRecord m_stored;
    int m_storedCount = 0;
    bool m_pricesTyped = false; // text was typed into the register's prices list since it was last cleared
    bool m_namesTyped = false;  // the same for the names list
    bool m_totalTyped = false;  // the same for the total display
    // The latest noted action, used as the start of failure texts and as the label for the check
    // after the event.
    QString m_last;
    QString m_failure;
    std::deque<QString> m_recent;
    std::map<QString, int> m_counts;
};

// The option on the command line goes before the environment variable, and that before the
// default. An option given last, without a value, is passed over. Text that is not a number reads
// as 0, so --events abc runs no events and still checks the start.
qint64 setting(const QStringList& args, const QString& option, const char* env, qint64 fallback)
{
    const qsizetype at = args.indexOf(option);
    if (at >= 0 && at + 1 < args.size())
        return args.at(at + 1).toLongLong();
    if (qEnvironmentVariableIsSet(env))
        return qEnvironmentVariable(env).toLongLong();
    return fallback;
}

} // namespace

// The offscreen platform cannot raise windows and says so at every show; the soak shows windows thousands of
// times, so that one line is dropped and every other message passes.
QtMessageHandler previousHandler = nullptr;

void dropRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Matches the beginning of the message only, so the line is dropped whatever follows the fixed
    // words.
    if (message.startsWith(QLatin1String("This plugin does not support raise()")))
        return;
    // Other messages go on to the handler that was there before. Where there is none, they are
    // formatted and written here, so that they are not lost.
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Installed before the first window is shown. The former handler is kept, because the filter
    // passes messages on to it.
    previousHandler = qInstallMessageHandler(dropRaiseWarnings);
    const QStringList args = QCoreApplication::arguments();
    const qint64 events = setting(args, QStringLiteral("--events"), "PIPORA_SOAK_EVENTS", 3000);
    const quint64 seed = quint64(setting(args, QStringLiteral("--seed"), "PIPORA_SOAK_SEED", 1));
    std::printf("soak: %lld events, seed %llu\n", static_cast<long long>(events),
                static_cast<unsigned long long>(seed));

    // Declared outside the block, so that the fixture and the home directory are already torn down
    // when the process returns its result.
    int rc = 0;
    {
        // Receipts printed with no printer go to the documents folder: one of the soak's own.
        const OwnHome home;
        // Created after the home directory and therefore destroyed before it, so the program never
        // runs without that directory.
        AppFixture app;
        // The files must be in place before the start, because the program opens its catalogue
        // there. A failed setup returns 2, which tells it apart from the 1 of a broken invariant.
        if (!app.shop.isValid() || !Soak::layOutShop(app)) {
            std::fprintf(stderr, "soak: cannot lay out the shop directory\n");
            return 2;
        }
        if (args.contains(QStringLiteral("--real-characters")))
            app.start(RecordingCharacters::around(Agent::realCharacters(), app.characters));
        else
            app.start();
        // Created once the program has started, since begin() reads the catalogue and the screens
        // of the running program.
        Soak soak(app, seed);
        // The number of events passed, which is also the index of the one that failed. If event 41
        // fails, 41 have passed, and a replay needs 42 events to reach it again.
        qint64 done = 0;
        bool ok = soak.begin();
        for (qint64 i = 0; ok && i < events; ++i) {
            ok = soak.step(i);
            if (ok)
                done = i + 1;
            // A sign of life in long runs. The final count is left out here, because the summary
            // below reports it.
            if (ok && done % 10000 == 0 && done < events) {
                std::printf("soak: %lld events passed\n", static_cast<long long>(done));
                // Output to a file or pipe is buffered, so without the flush the progress would
                // appear late.
                std::fflush(stdout);
            }
        }
        if (ok) {
            std::printf("soak: %lld events passed, seed %llu\n  %s\n", static_cast<long long>(done),
                        static_cast<unsigned long long>(seed), qPrintable(soak.counts()));
            std::fflush(stdout); // before the leak check at exit, which ends the process on a finding
        } else {
            std::fprintf(stderr, "soak: FAILED at event %lld, seed %llu\n  %s\n  last events:\n",
                         static_cast<long long>(done), static_cast<unsigned long long>(seed),
                         qPrintable(soak.failure()));
            for (const QString& e : soak.recent())
                std::fprintf(stderr, "    %s\n", qPrintable(e));
            std::fprintf(stderr, "  replay: pipora_soak --seed %llu --events %lld\n",
                         static_cast<unsigned long long>(seed), static_cast<long long>(done + 1));
            rc = 1;
        }
        // Reached after success and failure alike, so the program is shut down in order before the
        // objects of this block are destroyed.
        app.stop();
    }
    return rc;
}

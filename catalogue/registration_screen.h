#pragma once

// The registration screen: where an adult sets up the shop.
//
// It shows the catalogue record of pipora.mdb in 19 boxes read from the record (six rows of name, price and
// picture file, and the user's name), cleans up each product name when its box is left and the user's name
// at every change, and lets a picture file be chosen for each product. Its confirm checks every price and
// picture first and, only when all are good, makes every picture the shop's own (shop_pictures.h), fills
// the shared record, the register and the receipt, saves the record and unloads the screen. Whatever it
// refuses stays in its box, selected, for the adult to mend. A catalogue file that cannot be used, or that
// takes no save (read-only), is reported as the screen opens and left untouched; the confirm opens it again
// and the screen then still fills the register, without saving. A file that another program holds is the
// exception: the confirm says so and keeps every box as typed, for the adult to confirm again once it is
// let go of. After a confirm the picture copies that an earlier one made and no catalogue names are removed.
//
// Each row's よみ button opens a box for the product's reading (product_reading.h), kept beside the record in
// a table of its own (ProductReadings): the character says it instead of the name's own reading. A reading
// with anything but kana is refused in its box when it is left, and again at the confirm before anything is
// written.
//
// At start-up the register is filled from the saved record at once, so a child who starts the shop alone
// finds its products there while the screen stands in front. The window's close button leaves the screen
// without saving anything, asking first when a box was edited.

#include "catalogue_store.h"
#include "children_screen.h"
#include "form.h"
#include "report_screen.h"
#include "screens.h"

#include <QLineEdit>
#include <QPushButton>

#include <QPointer>

#include <array>

class Dialogs;
struct ShopState;

// The registration screen's controls by role; rows are numbered 1..6 as the slots of the register.
struct RegistrationControls
{
    std::array<QLineEdit*, CatalogueRecord::SlotCount> nameBoxes{};
    std::array<QLineEdit*, CatalogueRecord::SlotCount> priceBoxes{};
    std::array<QLineEdit*, CatalogueRecord::SlotCount> pictureBoxes{};
    std::array<QPushButton*, CatalogueRecord::SlotCount> browseButtons{};
    QLineEdit* userNameBox = nullptr;
    QPushButton* confirmButton = nullptr;  // これでよし
    QPushButton* aboutButton = nullptr;    // ピポラについて: the version and credits
    QPushButton* childrenButton = nullptr; // 子ども: the children who play (children_screen.h)
    QPushButton* reportButton = nullptr;   // きろく: their records (report_screen.h)
    // Not of the design: each row's よみ button, at the row's free right end, opens the row's reading box
    // (its frame, below the button, over the rows beneath while it is open) for the reading the character
    // says instead of the name's own.
    std::array<QPushButton*, CatalogueRecord::SlotCount> readingButtons{};
    std::array<QWidget*, CatalogueRecord::SlotCount> readingFrames{};
    std::array<QLineEdit*, CatalogueRecord::SlotCount> readingBoxes{};

    QLineEdit* nameBox(int k) const { return nameBoxes.at(k - 1); }
    QLineEdit* priceBox(int k) const { return priceBoxes.at(k - 1); }
    QLineEdit* pictureBox(int k) const { return pictureBoxes.at(k - 1); }
    QPushButton* browseButton(int k) const { return browseButtons.at(k - 1); }
    QPushButton* readingButton(int k) const { return readingButtons.at(k - 1); }
    QWidget* readingFrame(int k) const { return readingFrames.at(k - 1); }
    QLineEdit* readingBox(int k) const { return readingBoxes.at(k - 1); }
    // The box of a catalogue record field (CatalogueRecord's numbering).
    QLineEdit* fieldBox(int field) const;
};

class RegistrationScreen final : public form::Form
{
    Q_OBJECT

public:
    // The screen fills `shop`, writes the products onto the register and the receipt through `navigator`
    // and asks and refuses through `dialogs`; all of them outlive it.
    RegistrationScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs);
    ~RegistrationScreen() override;

    void load();

    const RegistrationControls& controls() const { return m_controls; }

    void checkName(int k);
    void checkUserName();
    void browse(int k);
    // The よみ button: opens row k's reading box, or closes it (as leaving it does).
    void openReading(int k);
    // Checks row k's reading (kana only), as leaving its box does: a good one closes the box, a refused one
    // stays in it, selected. False when refused.
    bool checkReading(int k);
    // False when a name, a price or a picture was refused (nothing was written anywhere then).
    bool confirm();
    // Puts the record as it was loaded onto the register, the receipt and the shared record, as a confirm
    // would, and writes nothing: what start-up does. A slot whose stored name or price a confirm would refuse
    // stays empty; a picture that cannot be read leaves its slot without one.
    void showSavedOnRegister();
    // The window's close button: unloads the screen without saving, once the adult has said so when a box
    // holds something else than was loaded. False when the screen stays open.
    bool closeWithoutSaving();

    // The adult's screens of the children and of their records, opened (or brought forward) and answered.
    void openChildren();
    void openReport();
    ChildrenScreen* childrenScreen() const { return m_children; }
    ReportScreen* reportScreen() const { return m_report; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CatalogueRecord boxTexts() const;
    ProductReadings::Readings readingTexts() const;
    void showReadingTip(int k);
    void showReadingBox(int k);
    void refuseInBox(QLineEdit* box, const QString& message);

    ShopState& m_shop;
    screens::Navigator& m_navigator;
    Dialogs& m_dialogs;
    RegistrationControls m_controls;
    CatalogueStore m_store;
    bool m_checkingUser = false;
    bool m_returningFocus = false; // a refused box is taking the focus back
    CatalogueRecord m_loaded;      // the boxes' texts as the screen opened
    QPointer<ChildrenScreen> m_children;
    QPointer<ReportScreen> m_report;
    ProductReadings::Readings m_loadedReadings;
    QString m_readingBefore; // the text of the reading box open now, as it was opened: Escape puts it back
};

#pragma once

// The receipt: the finished sale as a shop receipt, which prints itself and closes itself.
//
// It owns no data: checkout writes the items and the total, the change screen the money handed over and the
// change, the registration screen the user's name. A receipt created anew takes the user's name from the
// shared record, so closing a receipt never loses the shop's name.
//
// A sale longer than the item boxes scrolls in them, names and prices together, by the wheel, the keys or the
// scroll bar that shows beside the prices then. Printed, the receipt lists every item, over as many pages as
// it takes (receipt_printout.h); with no printer it is saved as a PDF file in the user's documents folder,
// named after the shop and the time. Either way a message says where it went.

#include "form.h"
#include "printing.h"
#include "receipt_printout.h"
#include "screens.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

class Dialogs;
struct ShopState;

// The receipt's controls by role.
struct ReceiptControls
{
    form::ShapeBox* border = nullptr;
    QLabel* userNameLabel = nullptr;
    form::MultiLineBox* namesList = nullptr;
    form::MultiLineBox* pricesList = nullptr;
    QScrollBar* listsBar = nullptr;    // beside the prices, while the lists hold more than they show
    QLabel* totalDisplay = nullptr;    // ごうけい
    QLabel* tenderedDisplay = nullptr; // あずかり
    QLabel* changeDisplay = nullptr;   // つりせん
    QPushButton* printButton = nullptr;
    QPushButton* closeButton = nullptr;
};

class ReceiptScreen final : public form::Form, public screens::Receipt
{
    Q_OBJECT

public:
    // The receipt takes the shop's name from `shop`, reaches the register through `navigator` and tells of
    // its printing through `dialogs`; all of them outlive it.
    ReceiptScreen(const ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs);
    void load();

    void setUserName(const QString& name) override;
    void setSale(const QString& names, const QString& prices, const QString& totalCaption) override;
    void setPayment(const QString& tenderedCaption, const QString& changeCaption) override;

    Outcome<Printed> print();
    void closeReceipt();

    const ReceiptControls& controls() const { return m_controls; }
    // What goes on paper: the receipt as it shows now.
    ReceiptPrintout printout() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ShopState& m_shop;
    screens::Navigator& m_navigator;
    Dialogs& m_dialogs;
    ReceiptControls m_controls;
};

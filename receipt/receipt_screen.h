#pragma once

// The receipt: the finished sale as a shop receipt, which prints its own image and closes itself.
//
// It owns no data: checkout writes the items and the total, the change screen the money handed over and the
// change, the registration screen the user's name. A receipt created anew takes the user's name from the
// register's banner, so closing a receipt never loses the shop's name.

#include "form.h"
#include "printing.h"
#include "screens.h"

#include <QLabel>
#include <QPushButton>

class Dialogs;

// The receipt's controls by role.
struct ReceiptControls
{
    form::ShapeBox* border = nullptr;
    QLabel* userNameLabel = nullptr;
    form::MultiLineBox* namesList = nullptr;
    form::MultiLineBox* pricesList = nullptr;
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
    // The receipt reaches the register through `navigator` and tells of its printing through `dialogs`; both
    // outlive it.
    ReceiptScreen(screens::Navigator& navigator, Dialogs& dialogs);
    void load();

    void setUserName(const QString& name) override;
    void setSale(const QString& names, const QString& prices, const QString& totalCaption) override;
    void setPayment(const QString& tenderedCaption, const QString& changeCaption) override;

    Outcome<Printed> print();
    void closeReceipt();

    const ReceiptControls& controls() const { return m_controls; }

private:
    screens::Navigator& m_navigator;
    Dialogs& m_dialogs;
    ReceiptControls m_controls;
};

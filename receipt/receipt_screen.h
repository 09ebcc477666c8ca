#pragma once

// The receipt `insatu`: the finished sale as a shop receipt, which prints its own image and closes itself.
//
// It owns no data: checkout writes the items and the total, the change screen the money handed over and the
// change, the registration screen the user's name. A receipt created anew takes the user's name from the
// register's banner, so closing a receipt never loses the shop's name.

#include "form.h"
#include "printing.h"
#include "screens.h"

class ReceiptScreen final : public form::Form, public screens::Receipt
{
    Q_OBJECT

public:
    ReceiptScreen();
    void load();

    void setUserName(const QString& name) override;
    void setSale(const QString& names, const QString& prices, const QString& totalCaption) override;
    void setPayment(const QString& tenderedCaption, const QString& changeCaption) override;

    PrintResult print();
    void closeReceipt();
};

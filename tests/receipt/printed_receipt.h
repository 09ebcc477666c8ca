#pragma once

// A finished sale on the receipt, and a printed receipt's PDF read back with pdftotext (poppler-utils).

#include "app_fixture.h"
#include "change_screen.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QLineEdit>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>

// りんご and バナナ bought by ピポラのおみせ for 270円; 500円 handed over, 230円 back; the receipt shown.
inline ReceiptScreen& finishedSale(AppFixture& app)
{
    RegistrationScreen& list = app.registry->registrationScreen();
    list.controls().nameBox(1)->setText(QStringLiteral("りんご"));
    list.controls().priceBox(1)->setText(QStringLiteral("120"));
    list.controls().nameBox(2)->setText(QStringLiteral("バナナ"));
    list.controls().priceBox(2)->setText(QStringLiteral("150"));
    list.controls().userNameBox->setText(QStringLiteral("ピポラのおみせ"));
    list.confirm();
    AppFixture::settle();
    RegisterScreen& till = app.registry->registerScreen();
    till.controls().slotButton(1)->click();
    till.controls().slotButton(2)->click();
    till.controls().checkoutButton->click(); // かいけい
    ChangeScreen& change = app.registry->changeScreen();
    change.controls().moneyButtonFor(500)->click(); // 500
    change.controls().receiptButton->click();       // レシート
    AppFixture::settle();
    return app.registry->receiptScreen();
}

// The receipt's items replaced by `lines` numbered ones: しなもの1 at 101円, しなもの2 at 102円 …, 9999円 in
// all.
inline void setNumberedLines(ReceiptScreen& receipt, int lines)
{
    QString names, prices;
    for (int i = 1; i <= lines; ++i) {
        names += QStringLiteral("しなもの%1\r\n").arg(i);
        prices += QStringLiteral("%1円\r\n").arg(100 + i);
    }
    receipt.setSale(names, prices, QStringLiteral(" 9999円"));
}

inline bool havePdftotext()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of a PDF file, as pdftotext reads it.
inline QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PdfWord
{
    QString text;
    QRectF box; // in points from the top-left corner of the page
};

struct PdfPage
{
    QSizeF size; // in points
    QList<PdfWord> words;

    // Every word, run together: a bold or italic line may come apart in several words.
    QString text() const
    {
        QString all;
        for (const PdfWord& w : words)
            all += w.text;
        return all;
    }

    // The first word that is `text`; an empty box when there is none.
    QRectF find(const QString& text) const
    {
        for (const PdfWord& w : words)
            if (w.text == text)
                return w.box;
        return {};
    }
};

// Every page of a PDF file and every word on it, where pdftotext finds them.
inline QList<PdfPage> readPdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<PdfPage> pages;
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QRegularExpressionMatch& m : tag.globalMatch(html)) {
        if (!m.captured(1).isEmpty())
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        else if (!pages.isEmpty())
            pages.last().words.append(
                {m.captured(7), QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                       QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
    return pages;
}

// The first page of a PDF file and every word on it.
inline PdfPage readPdf(const QString& file)
{
    const QList<PdfPage> pages = readPdfPages(file);
    return pages.isEmpty() ? PdfPage() : pages.first();
}

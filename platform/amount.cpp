/*
 * Writes an amount as decimal text, optionally with a leading blank.
 */
#include "amount.h"

QString Amount::spaced() const
{
    return m_yen < 0 ? plain() : QLatin1Char(' ') + plain();
}

QString Amount::plain() const
{
    return QString::number(m_yen);
}

#include "kana_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mecab.h>

#include <vector>

namespace {

// The dictionary folder named by one mecabrc file ("dicdir = /var/lib/mecab/dic/debian").
QString dicDirFromRc(const QString& rcPath)
{
    QFile rc(rcPath);
    if (!rc.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QLatin1StringView key("dicdir");
    while (!rc.atEnd()) {
        const QString line = QString::fromUtf8(rc.readLine()).trimmed();
        if (!line.startsWith(key))
            continue;
        const QString rest = line.sliced(key.size()).trimmed();
        if (!rest.startsWith(u'='))
            continue;
        QString dir = rest.sliced(1).trimmed();
        dir.replace(QStringLiteral("$(rcpath)"), QFileInfo(rcPath).absolutePath());
        return dir;
    }
    return {};
}

bool isUtf8(const char* charset)
{
    const QByteArray name = QByteArray(charset).toLower().replace('-', "");
    return name == "utf8";
}

QString fieldOrEmpty(const QStringList& fields, int index)
{
    if (index >= fields.size() || fields[index] == u'*')
        return {};
    return fields[index];
}

} // namespace

KanaReader::KanaReader(const QStringList& dictionaryDirs, const QStringList& userDictionaries)
{
    QStringList users;
    for (const QString& path : userDictionaries) {
        if (!path.isEmpty() && QFileInfo(path).isFile())
            users << QDir::cleanPath(path);
    }
    users << QString(); // the system dictionary alone
    for (const QString& dir : dictionaryDirs) {
        if (dir.isEmpty() || !QFileInfo::exists(dir + QStringLiteral("/sys.dic")))
            continue;
        for (const QString& user : users) {
            // The dictionary's own dicrc serves as resource file, so no mecabrc needs to exist.
            const QByteArray dicDir = QFile::encodeName(QDir::cleanPath(dir));
            const QByteArray rcFile = dicDir + "/dicrc";
            const QByteArray userFile = QFile::encodeName(user);
            std::vector<char*> argv = {const_cast<char*>("mecab"), const_cast<char*>("-r"),
                                       const_cast<char*>(rcFile.data()), const_cast<char*>("-d"),
                                       const_cast<char*>(dicDir.data())};
            if (!user.isEmpty()) {
                argv.push_back(const_cast<char*>("-u"));
                argv.push_back(const_cast<char*>(userFile.data()));
            }
            // A user dictionary made for another system dictionary is refused here.
            std::unique_ptr<MeCab::Tagger> tagger(
                MeCab::createTagger(static_cast<int>(argv.size()), argv.data()));
            if (!tagger || !tagger->dictionary_info() || !isUtf8(tagger->dictionary_info()->charset))
                continue;
            m_tagger = std::move(tagger);
            m_dictionaryDir = QDir::cleanPath(dir);
            m_userDictionary = user;
            return;
        }
    }
}

KanaReader::~KanaReader() = default;

QStringList KanaReader::defaultDictionaryDirs()
{
    QStringList dirs;
    const QString envRc = qEnvironmentVariable("MECABRC");
    for (const QString& rc : {envRc, QDir::homePath() + QStringLiteral("/.mecabrc"),
                              QStringLiteral("/etc/mecabrc"), QStringLiteral("/usr/local/etc/mecabrc")}) {
        if (!rc.isEmpty())
            dirs << dicDirFromRc(rc);
    }
    dirs << QStringLiteral("/var/lib/mecab/dic/ipadic-utf8") << QStringLiteral("/var/lib/mecab/dic/debian")
         << QStringLiteral("/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8")
         << QStringLiteral("/usr/lib/aarch64-linux-gnu/mecab/dic/ipadic-utf8")
         << QStringLiteral("/usr/local/lib/mecab/dic/ipadic") << QStringLiteral("/usr/lib/mecab/dic/ipadic")
         << QStringLiteral("/opt/homebrew/lib/mecab/dic/ipadic");
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/mecab/dic/ipadic");
    dirs.removeAll(QString());
    dirs.removeDuplicates();
    return dirs;
}

QStringList KanaReader::defaultUserDictionaries()
{
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QCoreApplication::applicationDirPath() +
                     QStringLiteral("/../share/pipora/mecab/pipora-shop.dic");
#ifdef PIPORA_SHOP_DICTIONARY_IN_BUILD
    paths << QString::fromUtf8(PIPORA_SHOP_DICTIONARY_IN_BUILD);
#endif
    return paths;
}

QString KanaReader::toKatakana(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // ぁ..ゖ and the iteration marks ゝゞ sit 0x60 below their katakana.
        if ((c.unicode() >= 0x3041 && c.unicode() <= 0x3096) || c.unicode() == 0x309D ||
            c.unicode() == 0x309E)
            c = QChar(c.unicode() + 0x60);
    }
    return out;
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whether text[at] is the minus sign of an amount in yen: "-" or "−" right before digits (with commas
// among them, and a decimal part) that 円 follows.
bool isAmountMinus(const QString& text, qsizetype at)
{
    if (text[at] != u'-' && text[at] != QChar(0x2212))
        return false;
    qsizetype i = at + 1;
    if (i >= text.size() || !isAsciiDigit(text[i]))
        return false;
    while (i < text.size() && (isAsciiDigit(text[i]) || text[i] == u','))
        ++i;
    if (i + 1 < text.size() && text[i] == u'.' && isAsciiDigit(text[i + 1])) {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
    }
    return i < text.size() && text[i] == u'円';
}

// A phrase's shape: the phrase with every run of ASCII digits as one "0", and the runs in order. MeCab takes
// any run of digits as one unknown word of the same kind and reads it as written, so phrases of one shape
// read alike but for their digits ("代金は 380円です" and "代金は 1,200円です" both as "代金は 0円です").
struct Shape
{
    QString text;
    QStringList numbers;
};

Shape shapeOf(const QString& normal)
{
    Shape shape;
    shape.text.reserve(normal.size());
    for (qsizetype i = 0; i < normal.size();) {
        if (!isAsciiDigit(normal[i])) {
            shape.text += normal[i++];
            continue;
        }
        const qsizetype start = i;
        while (i < normal.size() && isAsciiDigit(normal[i]))
            ++i;
        shape.numbers << normal.sliced(start, i - start);
        shape.text += u'0';
    }
    return shape;
}

// The reading of a shape with its digits put back; null when the reading does not hold each "0" of the
// shape exactly once, on its own.
QString withNumbers(const QString& shapeReading, const QStringList& numbers)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < shapeReading.size(); ++i) {
        const QChar c = shapeReading[i];
        if (!isAsciiDigit(c)) {
            out += c;
            continue;
        }
        const bool alone = c == u'0' && (i + 1 == shapeReading.size() || !isAsciiDigit(shapeReading[i + 1]));
        if (!alone || next == numbers.size())
            return {};
        out += numbers[next++];
    }
    return next == numbers.size() ? out : QString();
}

} // namespace

QString KanaReader::reading(const QString& text) const
{
    const QString normal = text.normalized(QString::NormalizationForm_KC).simplified();
    if (!m_tagger)
        return readNormal(normal);
    // The character says the same few phrases over and over with other amounts in them: each shape is
    // read by MeCab once. That also keeps the dictionary's pages from being brought in again for every
    // announcement, a few megabytes each time while a sale's windows are on the screen.
    const Shape shape = shapeOf(normal);
    if (const auto known = m_readings.constFind(shape.text); known != m_readings.cend()) {
        if (QString out = withNumbers(*known, shape.numbers); !out.isNull())
            return out;
    }
    const QString shapeReading = readNormal(shape.text);
    QString out = withNumbers(shapeReading, shape.numbers);
    if (out.isNull()) // read otherwise once its digits are in: read as it stands, and not kept
        out = readNormal(normal);
    else {
        if (m_readings.size() >= MaxKeptReadings)
            m_readings.clear();
        m_readings.insert(shape.text, shapeReading);
    }
    return out;
}

bool KanaReader::knows(const QString& text) const
{
    return m_readings.contains(shapeOf(text.normalized(QString::NormalizationForm_KC).simplified()).text);
}

QString KanaReader::readNormal(const QString& normal) const
{
    // Every amount the character announces is digits followed by 円, its minus sign right before the digits,
    // even after a word ("りんご-50円", "代金は-380円です"), where a minus would otherwise pass for a hyphen.
    // That minus is said マイナス; the text on either side is read on its own, as the sign already splits it.
    QString out;
    qsizetype last = 0;
    for (qsizetype i = 0; i < normal.size(); ++i) {
        if (!isAmountMinus(normal, i))
            continue;
        const QString before = normal.sliced(last, i - last);
        const bool blank = before.endsWith(u' ');
        out += readPart(blank ? before.chopped(1) : before);
        if (blank)
            out += u' ';
        out += QStringLiteral(u"マイナス");
        last = i + 1;
    }
    out += readPart(normal.sliced(last));
    return out;
}

QString KanaReader::readPart(const QString& normal) const
{
    if (!m_tagger)
        return toKatakana(normal);

    // The IPA dictionary knows full-width Latin letters and signs (ＡＢＣ → エイビーシー, ％ → パーセント)
    // but not ASCII ones, so these go in full width; a word the dictionary does not know comes back in its
    // normal form.
    QString forTagger = normal;
    for (QChar& c : forTagger) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || QStringView(u"%+&@").contains(c))
            c = QChar(c.unicode() - 0x21 + 0xFF01);
    }
    const QByteArray utf8 = forTagger.toUtf8();
    QString out;
    for (const MeCab::Node* node = m_tagger->parseToNode(utf8.constData(), utf8.size()); node;
         node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        if (node->rlength > node->length && !out.isEmpty())
            out += u' ';
        const QString surface = QString::fromUtf8(node->surface, node->length);
        const QStringList fields = QString::fromUtf8(node->feature).split(u',');
        QString kana = fieldOrEmpty(fields, 8);
        if (kana.isEmpty())
            kana = fieldOrEmpty(fields, 7);
        if (kana.isEmpty())
            kana = surface.normalized(QString::NormalizationForm_KC);
        out += kana;
    }
    return toKatakana(out);
}

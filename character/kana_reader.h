#pragma once

// Turns Japanese text into katakana as it is spoken, with MeCab and the IPA dictionary.
//
// Each morpheme contributes its pronunciation (the last feature field: the particle は is ワ, 東京 is
// トーキョー), else its reading, else its surface form. Digits, Latin letters and punctuation stay as they
// are; hiragana becomes katakana. Without a dictionary the text passes through the same clean-up, so kana
// still reads correctly and only kanji stay unread.
//
// Beside the system dictionary a user dictionary of shop words can be loaded (pipora-shop.dic, built from
// shop_words.csv): words the IPA dictionary reads wrong, as a shop says them (牛丼 ギュードン, not
// ウシドンブリ). It is made for the IPA dictionary; with another system dictionary MeCab refuses it and the
// system dictionary reads alone.

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace MeCab {
class Tagger;
}

class KanaReader
{
public:
    // Tries each dictionary folder in turn and keeps the first UTF-8 dictionary that loads, with the first
    // of `userDictionaries` that exists and fits it (none when none does).
    explicit KanaReader(const QStringList& dictionaryDirs = defaultDictionaryDirs(),
                        const QStringList& userDictionaries = {});
    ~KanaReader();
    KanaReader(const KanaReader&) = delete;
    KanaReader& operator=(const KanaReader&) = delete;

    bool hasDictionary() const { return m_tagger != nullptr; }
    // The folder of the dictionary in use; empty without one.
    QString dictionaryDir() const { return m_dictionaryDir; }
    // The user dictionary in use; empty without one.
    QString userDictionary() const { return m_userDictionary; }

    // The spoken katakana of `text` after NFKC normalisation ("代金は 380円です" → "ダイキンワ 380エンデス").
    // A run of white space becomes one blank; white space at either end is dropped. A minus sign right
    // before the digits of an amount in yen reads マイナス wherever it stands ("りんご-50円" →
    // "リンゴマイナス50エン"). Phrases that differ only in their digits are read by MeCab once.
    QString reading(const QString& text) const;
    // Whether a phrase of the shape of `text` has been read and its reading is kept.
    bool knows(const QString& text) const;

    // Where MeCab is told to look (MECABRC, ~/.mecabrc, /etc/mecabrc), then the usual install folders of
    // the UTF-8 IPA dictionary, then a mecab/dic/ipadic folder beside the program.
    static QStringList defaultDictionaryDirs();
    // Where the shop-word dictionary is: installed, share/pipora/mecab/pipora-shop.dic beside the
    // program's bin folder; then in the build tree the program was built in.
    static QStringList defaultUserDictionaries();

    // Hiragana in `text` turned into katakana; everything else unchanged.
    static QString toKatakana(const QString& text);

private:
    // The reading of normalised text, MeCab asked every time.
    QString readNormal(const QString& normal) const;
    // The reading of a part of normalised text, with no amount's minus sign in it.
    QString readPart(const QString& normal) const;

    std::unique_ptr<MeCab::Tagger> m_tagger;
    QString m_dictionaryDir;
    QString m_userDictionary;
    // Readings of the phrase shapes read so far (kana_reader.cpp), at most MaxKeptReadings of them.
    static constexpr qsizetype MaxKeptReadings = 256;
    mutable QHash<QString, QString> m_readings;
};

#pragma once

// The register `moruka`: the main window and the start-up screen of pipora.
//
// Six product slots (picture, price label, button), the user's banner, the running total and the lists of
// what was bought. Clicks go to the sale tally, which decides every text and word; this screen only
// announces the words through its speaking character and shows the texts. The character is moved beside the
// window's top-left corner before every announcement, so it follows the window when it is moved.

#include "form.h"
#include "screens.h"

#include <memory>

class Character;
class Characters;
struct TallyOutput;

class RegisterScreen final : public form::Form, public screens::Register
{
    Q_OBJECT

public:
    RegisterScreen();
    ~RegisterScreen() override;

    // The start-up sequence: clears the step back, centres and shows the register, shows the registration
    // screen in front of it and loads the register's character.
    void load();

    void setProduct(int k, const QString& name, const QString& priceCaption, const Picture& picture) override;
    void setUserName(const QString& name) override;
    QString userName() const override;
    void clearSale() override;

    void addProduct(int k);
    void stepBack();
    void reset();
    void checkout();

    Character* character() const { return m_character; }

private:
    void announce(const QString& words);
    void showTally(const TallyOutput& out);
    void showNewestLine();

    std::unique_ptr<Characters> m_agent;
    Character* m_character = nullptr;
};

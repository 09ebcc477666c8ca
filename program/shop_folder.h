#pragma once

// Where a family's shop lives and how it is made. The program comes with a sample shop (a catalogue
// pipora.mdb, product pictures and coin pictures); `pipora --shop` opens the user's own shop, which is made
// from the sample the first time and from then on belongs to the user.

#include <QString>

namespace ShopFolder {

// The user's own shop: $XDG_DATA_HOME/pipora/shop, by default ~/.local/share/pipora/shop.
QString userShop();

// The sample shop that comes with the program: ../share/pipora/shop beside the executable's directory, so an
// installed, unpacked or `cmake --install`ed copy finds its own. Run from the build tree, where nothing is
// installed, it is the source tree's shop/ folder.
QString sampleShop(const QString& applicationDir);

struct Preparation
{
    enum class Outcome
    {
        Existing, // the shop was there already and is left exactly as it was
        Copied,   // the shop has been made from the sample
        Failed,   // nothing was made; `error` says why, in Japanese
    };
    Outcome outcome = Outcome::Failed;
    QString error;
};

// Makes `shop` from `sample` unless something is already at `shop`. The sample is copied into a temporary
// folder beside `shop` which is renamed to `shop` only when every file is in it, so a failed copy leaves no
// half-made shop behind, and an existing shop is never touched.
Preparation prepare(const QString& sample, const QString& shop);

} // namespace ShopFolder

#pragma once

#include "core/Utility.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>

// The price tiers of the till's and the client form's tier combos: 0 the base price (`Price`), 1 the
// first tier (`Tier1Price`), 2 the second (`Tier2Price`). A tier without a name is not offered, so an
// entry's position is not its tier: each entry carries its tier number.
namespace PriceTier {

// The tier of the combo's entry `index`; the base tier for no entry.
inline int at(const QComboBox* combo, int index)
{
    return index >= 0 ? combo->itemData(index).toInt() : 0;
}

inline int current(const QComboBox* combo)
{
    return at(combo, combo->currentIndex());
}

// Selects the entry of `tier`, or the base tier's when that tier is not offered.
inline void select(QComboBox* combo, int tier)
{
    const int index = combo->findData(tier);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// The colour that marks the till's tier.
inline QPalette palette(int tier)
{
    return tier == 1 ? utils->pinkPalette : tier == 2 ? utils->redPalette : QApplication::palette();
}

} // namespace PriceTier

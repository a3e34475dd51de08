#pragma once

#include "window/FancyHelper.h"

namespace window {

// Sets a blitter's alpha balance for a scope and restores the one it had when the scope ends,
// however it ends. A null blitter is left alone.
class AlphaBalanceGuard {
public:
    AlphaBalanceGuard(FancyHelper* fancy, int balance)
        : m_fancy(fancy), m_saved(fancy ? fancy->getAlphaBalance() : 0) {
        if (m_fancy)
            m_fancy->setAlphaBalance(balance);
    }
    ~AlphaBalanceGuard() {
        if (m_fancy)
            m_fancy->setAlphaBalance(m_saved);
    }
    AlphaBalanceGuard(AlphaBalanceGuard const&) = delete;
    AlphaBalanceGuard& operator=(AlphaBalanceGuard const&) = delete;

private:
    FancyHelper* m_fancy;
    int m_saved;
};

} // namespace window

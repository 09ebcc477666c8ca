/*
 * Keeps one process-wide state, created at first use, returned by reference.
 */
#include "shop_state.h"

ShopState& ShopState::global()
{
    static ShopState record;
    return record;
}

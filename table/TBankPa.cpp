/*
 * Shows or hides a wall piece, switching its object only on a change.
 */
#include "table/TBankPa.h"

#include "engine/GameObject.h"

void TBankPa::Show() {
    if (!gameObject()->activeSelf())
        gameObject()->SetActive(true);
}

void TBankPa::Hide() {
    if (gameObject()->activeSelf())
        gameObject()->SetActive(false);
}

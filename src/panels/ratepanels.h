// The rate panel of the rate and quick-service boards: three interest-rate
// groups and the exchange-rate panel, chosen by the rotation counter held in
// InformasiBunga.Tag; and the exchange-rate rows that the start-up fills.
#pragma once

#include "boards/variants.h"

namespace boards {
class BoardForm;
}

namespace panels {

// The rows one panel has room for.
inline constexpr int kPanelRows = boards::kRatePanelRows;

// Shows the panel of the counter value: 0, 10 and 20 an interest-rate group,
// 31 the exchange-rate panel, anything else nothing. Failures go to the
// caller. True when it read the rate table.
bool Load_Bunga_Simpanan(boards::BoardForm& form);
// Exchange-rate panel shown / hidden.
void KursA(boards::BoardForm& form);
void KursB(boards::BoardForm& form);

// The exchange-rate rows from t_kurs (on Rs4), in the server's order: the
// first six rows; rows without a label are left out, NULL shows as empty.
// Labels without a row keep their texts.
void fillExchangeRates(boards::BoardForm& form);

} // namespace panels

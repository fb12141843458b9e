// Ticket issuing from the board's numeric keypad: the next number of the day
// for a counter type, a waiting queue row and its print request.
#pragma once

#include <QDate>

#include <cstdint>
#include <string>

namespace services {

// The number being issued, per counter type; they keep their last value.
extern std::int16_t Nomor_Teller;
extern std::int16_t Nomor_CS;

// Leaves the next number of `loket` ('Teller' or 'CS') for `today` in
// Nomor_Teller or Nomor_CS: today's highest no_antri of that type plus one,
// or 1 (Teller) / 800 (CS) when today has none. Reads through Rs1. A number
// past 32767 fails with the runtime's overflow error.
void Nomor_Berikut(const std::string& loket, const QDate& today);
void Nomor_Berikut(const std::string& loket);

// Issue one ticket of the type. The lookup and both inserts run under a lock
// of t_antri and tprint and in one transaction, so that two issuers never
// hand out one number and a queue row never stays without its print request.
// Failures go to the caller.
void Tiket_Teller();
void Tiket_CS();

} // namespace services

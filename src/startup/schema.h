// The schema of antrian_orq: 25 tables, created when missing, with the seed
// rows a new or emptied table receives.
#pragma once

#include <string>

namespace startup {

// Creates each missing table with its seed rows; existing tables keep theirs.
void Buat_Tabel();

void Buat_setvol();
void Buat_tidak_puas();
void Buat_tprint();
void Buat_t_absen();
void Buat_t_antri();
void Buat_t_data();
void Buat_t_display();
void Buat_t_history();
void Buat_t_loket();
void Buat_t_kurs();
void Buat_t_simpanan();
void Buat_t_text();
void Buat_t_jingle();
void Buat_t_mars();
void Buat_t_greeting();
void Buat_t_os();
void Buat_user();
void Buat_t_tnt();
void Buat_t_shutdown();
void Buat_cek_error();
void Buat_t_windows();
void Buat_t_resolusi();
void Buat_t_autodb();
void Buat_t_autoupdate();
void Buat_t_awalx();

// Indexes on t_antri that keep the once-a-second poll cheap after years of
// history; made when missing, at every start. Never fails its caller: a
// table locked by another program is tried again at the next start.
void Buat_Index_Antrian();

// "ADA" once a table listing of this run has shown t_kurs / t_simpanan.
extern std::string Ada_Kurs;
extern std::string Ada_Simpanan;
void resetSchemaMarkers();

} // namespace startup

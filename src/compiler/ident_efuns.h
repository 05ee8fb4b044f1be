// compiler/ident_efuns.h - the view of the efun table that the identifier
// table needs: how many rows there are and the name of each row.
#pragma once

int efun_row_count();
// The LPC name of a row (internal rows begin with "_"), or nullptr.
const char* efun_row_name(int row);

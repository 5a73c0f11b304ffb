// The UCI command loop; returns 1 when the program is to end.
#pragma once

int UciLoop();

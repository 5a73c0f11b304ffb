#include "frontend/setup.h"

#include "config/config.h"
#include "eval/pawntable.h"
#include "search/search.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"

void SetUpTables() {
    AllocateTT(HashSizeEntries, HashSize);
    AllocatePawnTable(mainThread.pawnTable, HashPawnEntries, HashPawnSize, false, 0);
    for (int i = 1; i <= Thread; i++)
        AllocatePawnTable(helperThreads[i - 1].pawnTable, HashPawnEntries, HashPawnSize, true, i);
    if (Syzygy) initTablebases(dtzPath, wdlPath);
}

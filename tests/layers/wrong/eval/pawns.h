// An evaluation header that reaches up into the search: the layering check
// must name this include and fail.
#pragma once
#include "board/position.h"
#include "search/tt.h"

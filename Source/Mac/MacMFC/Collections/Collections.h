// The class library's containers in one include: lists, arrays and maps.
#pragma once

#include "Mac/MacMFC/Collections/Arrays.h"
#include "Mac/MacMFC/Collections/Lists.h"
#include "Mac/MacMFC/Collections/Maps.h"

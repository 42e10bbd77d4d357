// The class library's containers in one include: lists, arrays and maps.
#pragma once

#include "Mac/MacMFC/Arrays.h"
#include "Mac/MacMFC/Lists.h"
#include "Mac/MacMFC/Maps.h"

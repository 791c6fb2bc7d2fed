#include "LineList.h"

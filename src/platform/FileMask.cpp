#include "FileMask.h"

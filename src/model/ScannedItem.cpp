#include "ScannedItem.h"

#include "Listing.h"

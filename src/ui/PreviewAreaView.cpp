#include "PreviewAreaView.h"

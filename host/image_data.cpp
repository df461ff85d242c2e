// image_data.cpp: SKELETON - replaced by the render implementation.
#include "host/media_data.h"

unsigned char* DecodeImageFile(FILE*, int*, int*, int*) { return nullptr; }

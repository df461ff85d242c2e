// audio_data.cpp: SKELETON - replaced by the audio implementation.
#include "host/media_data.h"

unsigned char* DecodeAudioFile(FILE*, const String&, int*, int*, int*, int*) { return nullptr; }

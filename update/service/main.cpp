// The update service VeskUpdate.
#include "update/service/VeskUpdateProgram.h"

int main(int argc, char** argv) { return VeskUpdateProgram::Main(argc, argv); }

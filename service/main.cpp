// The elevated service CorvaneService: no window, no arguments.
#include "service/CorvaneService.h"

int main() { return CorvaneService::Run(); }

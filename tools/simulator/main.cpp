#include "simulator/simulator.hpp"
int main() { return 0; }

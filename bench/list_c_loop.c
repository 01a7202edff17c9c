/* The yardstick of the list mode: a plain C loop over fgets, inet_aton and printf, one line of
   output for each line of input (the number, or an empty line), as a C programmer writes it. */
#include <arpa/inet.h>
#include <stdio.h>

int main(void) {
  char line[256];
  struct in_addr address;
  while (fgets(line, sizeof line, stdin) != NULL) {
    if (inet_aton(line, &address)) {
      printf("%u\n", ntohl(address.s_addr));
    } else {
      printf("\n");
    }
  }
  return 0;
}

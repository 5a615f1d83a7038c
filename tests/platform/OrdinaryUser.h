#pragma once
// Runs a body with file permissions checked as for an ordinary user: when the tests run
// as root, this thread's file-system identity becomes "nobody" meanwhile, which also drops
// root's right to ignore permissions. The files and folders the body uses must be open to
// "nobody" as far as the test means them to be.
#include <sys/fsuid.h>
#include <unistd.h>

constexpr uid_t kNobody = 65534;

template <class Body>
void AsOrdinaryUser(Body body) {
  const bool root = ::geteuid() == 0;
  if (root) {
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
  }
  body();
  if (root) {
    ::setfsuid(0);
    ::setfsgid(0);
  }
}

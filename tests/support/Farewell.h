#pragma once
// Tells, by its going, that whoever held it has let go: a work that captures one (through a
// shared pointer) tells when its thread has released its captures.

#include <future>

namespace k7::test {

class Farewell {
 public:
  explicit Farewell(std::promise<void>& gone) : gone_(gone) {}
  ~Farewell() { gone_.set_value(); }
  Farewell(const Farewell&) = delete;
  Farewell& operator=(const Farewell&) = delete;

 private:
  std::promise<void>& gone_;
};

}  // namespace k7::test

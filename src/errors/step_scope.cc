#include "errors/step_scope.h"

#include <exception>

namespace {

thread_local int stepNow = 0;

}  // namespace

int stepInProgress() { return stepNow; }

StepScope::StepScope(int step)
    : enclosing_(stepNow), exceptionsAtStart_(std::uncaught_exceptions()) {
  stepNow = step;
}

StepScope::~StepScope() {
  // An error on its way to the handler keeps the step it failed at.
  if (std::uncaught_exceptions() == exceptionsAtStart_) stepNow = enclosing_;
}

void StepScope::enter(int step) { stepNow = step; }

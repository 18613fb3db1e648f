#pragma once

/// The step in progress, the number an error report shows beside the error
/// code: a failing operation throws without knowing where in the run it is,
/// and the handler asks here.
///
/// Each function that does numbered work holds a `StepScope` and enters each
/// of its steps before the work that may fail. When the scope ends normally
/// the step of the code that called it is in progress again; when an error
/// passes through it the failed step stays, for the handler to report.
///
/// The step belongs to the thread, as errno does: the run has one thread, and
/// a function that calls a numbered one (tallix-stats reading TALLIX.CFG) need
/// not know of steps at all.
int stepInProgress();

class StepScope {
 public:
  explicit StepScope(int step);
  ~StepScope();
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

  /// The next step of this scope's work.
  void enter(int step);

 private:
  int enclosing_;
  int exceptionsAtStart_;
};

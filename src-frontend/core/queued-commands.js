// The commands waiting to run, oldest first, and the one a pass is running. Kept apart
// from the dispatcher so that a handler can look at the commands behind its own without
// importing the dispatcher (and with it the whole command table).
export const queuedCommands = [];

// Index in `queuedCommands` of the command being run by a pass; -1 outside a pass.
let runningIndex = -1;

export function setRunningIndex(index) {
  runningIndex = index;
}

export function upcomingCommand(offset = 1) {
  return runningIndex < 0 ? undefined : queuedCommands[runningIndex + offset];
}

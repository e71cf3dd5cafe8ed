// The commands waiting in the queue, oldest first, in a module of their own so that a
// handler can look at the commands behind its own without importing the dispatcher.
// Each is { command, line, fields }: the controller's command as it arrived, the number
// of its input line (none for a command from page code), and its checked fields, or the
// refusal of them, once someone has looked.
import { CommandRefusal, commandFields } from './protocol/command-fields.js';

export const queuedCommands = [];

// Index in `queuedCommands` of the command being run by a pass; -1 outside a pass.
let runningIndex = -1;

export function setRunningIndex(index) {
  runningIndex = index;
}

export function runningCommand() {
  return runningIndex < 0 ? undefined : queuedCommands[runningIndex];
}

export function upcomingCommand(offset = 1) {
  return runningIndex < 0 ? undefined : queuedCommands[runningIndex + offset];
}

// The checked fields of a queued command (or their CommandRefusal), worked out once:
// a command may be looked at before its turn.
export function fieldsOf(queued) {
  if (queued.fields === undefined) {
    try {
      queued.fields = commandFields(queued.command);
    } catch (error) {
      if (!(error instanceof CommandRefusal)) throw error;
      queued.fields = error;
    }
  }
  return queued.fields;
}

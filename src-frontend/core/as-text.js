// Text of any value for a message: values from the controller or from a thrown error
// may refuse conversion (a null-prototype object, a throwing toString), and a message
// must never throw.
export function asText(value) {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

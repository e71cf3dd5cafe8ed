// Reading command fields: whether a value is given, and the `data` object that a
// command must carry with the fields it must set.
export const present = (value) => value !== undefined && value !== null;

export function requireData(cmd, ...fields) {
  const { data } = cmd;
  if (!data || typeof data !== 'object') throw new Error(`${cmd.action}: data is required`);
  for (const field of fields) {
    if (!present(data[field])) throw new Error(`${cmd.action}: data.${field} is required`);
  }
  return data;
}

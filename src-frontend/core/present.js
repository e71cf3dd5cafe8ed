// Whether a value is given: neither missing nor null.
export const present = (value) => value !== undefined && value !== null;

// The toolkit counts a second press within half a second of the first as the second half
// of a double click; when it lands more than a few pixels away from the first, it is no
// double click, and the toolkit reported nothing at all for it: the user's quick click on
// a second bar was lost. Such a press now reports a click of its own; a double click,
// and a press that ended a drag, are as before.
export const SECOND_CLICK_ELSEWHERE_REPORTED = {
  name: 'second click elsewhere reported',
  replacements: [
    [`                    this._private__processMouseEvent(compatEvent, this._private__handler._internal_mouseDoubleClickEvent);
                }
                this._private__resetClickTimeout();
            }
            else {`,
    `                    this._private__processMouseEvent(compatEvent, this._private__handler._internal_mouseDoubleClickEvent);
                }
                else if (!this._private__cancelClick) {
                    this._private__processMouseEvent(compatEvent, this._private__handler._internal_mouseClickEvent);
                }
                this._private__resetClickTimeout();
            }
            else {`],
  ],
};

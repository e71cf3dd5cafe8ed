// Each streamed bar moves the visible range, and the time scale fires its two range
// events; each fire copied the list of listeners twice (a snapshot to call, and the list
// without single-shot listeners), even for the usual one listener. One listener that is
// not single-shot is called directly: what the snapshot would call, and the list it
// leaves is the same. Several listeners, or a single-shot one, go the toolkit's way.
export const SINGLE_LISTENER_FIRED_DIRECTLY = {
  name: 'a single listener fired directly',
  replacements: [
    [`        _internal_fire(param1, param2, param3) {
            const listenersSnapshot = [...this._private__listeners];`,
    `        _internal_fire(param1, param2, param3) {
            const listeners = this._private__listeners;
            if (listeners.length === 1 && !listeners[0]._internal_singleshot) {
                listeners[0]._internal_callback(param1, param2, param3);
                return;
            }
            const listenersSnapshot = [...this._private__listeners];`],
  ],
};

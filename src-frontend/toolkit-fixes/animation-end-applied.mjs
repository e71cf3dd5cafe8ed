// A time-scale animation (scrollToRealTime, kinetic scrolling) moved the scale only in
// frames that came before its end. When the first frame after the start came later (a
// busy machine, or a drawing held back after a long one), the scale never moved at all:
// "scroll to the latest bar" did nothing. The frame now takes the animation's position
// also when it has ended, which is its end position; frames within the animation are as
// before.
export const ANIMATION_END_APPLIED = {
  name: 'animation end applied',
  replacements: [
    [`                case 5 /* TimeScaleInvalidationType.Animation */:
                    if (!invalidation._internal_value._internal_finished(time)) {
                        timeScale._internal_setRightOffset(invalidation._internal_value._internal_getPosition(time));
                    }
                    break;`,
    `                case 5 /* TimeScaleInvalidationType.Animation */:
                    timeScale._internal_setRightOffset(invalidation._internal_value._internal_getPosition(time));
                    break;`],
  ],
};

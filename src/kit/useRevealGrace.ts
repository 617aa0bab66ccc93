import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

export const REVEAL_GRACE_MS = 5000;

function canHover(): boolean {
  if (typeof window === 'undefined' || !window.matchMedia) return true;
  // Touch-only devices never see the hover reveal, so their controls always show.
  return !window.matchMedia('(hover: none)').matches;
}

export interface RevealGrace {
  revealed: boolean;
  bind: {
    onPointerEnter: () => void;
    onPointerLeave: () => void;
    onFocus: () => void;
    onBlur: () => void;
  };
}

/** Shows hover-revealed controls and keeps them a while after the pointer or focus leaves. */
export function useRevealGrace(): RevealGrace {
  const [hover] = useState(canHover);
  const [shown, setShown] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const show = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
    setShown(true);
  }, []);
  const hideLater = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setShown(false), REVEAL_GRACE_MS);
  }, []);

  const bind = useMemo(
    () => ({ onPointerEnter: show, onPointerLeave: hideLater, onFocus: show, onBlur: hideLater }),
    [show, hideLater],
  );
  return { revealed: !hover || shown, bind };
}

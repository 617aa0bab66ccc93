import { useEffect, useRef } from 'react';
import { focusLost } from '../view/focus';

/**
 * Closing the preview removes the focused Close button and re-opening it removes the head's
 * "Preview" button: each hands the focus to the control that takes over.
 */
export function usePreviewFocus(previewOpen: boolean) {
  const reopenButtonRef = useRef<HTMLButtonElement>(null);
  const paneRef = useRef<HTMLElement>(null);
  const pending = useRef(false);
  useEffect(() => {
    if (!pending.current) return;
    pending.current = false;
    if (focusLost()) (previewOpen ? paneRef : reopenButtonRef).current?.focus();
  }, [previewOpen]);
  const markToggle = () => {
    pending.current = true;
  };
  return { reopenButtonRef, paneRef, markToggle };
}

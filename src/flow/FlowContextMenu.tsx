import { useLayoutEffect, useRef, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { Icon, type IconName } from '../kit';

export type FlowContextActionKind = 'edit' | 'duplicate' | 'delete' | 'disable' | 'add-here';

export interface FlowContextAction {
  kind: FlowContextActionKind;
}

export interface FlowContextMenuProps {
  open: boolean;
  variant: 'node' | 'canvas';
  /** Window coordinates of the pointer. */
  x: number;
  y: number;
  /** Node menu: whether the node carries the disabled cue. */
  disabledActive?: boolean;
  onClose: () => void;
  onAction: (action: FlowContextAction) => void;
}

interface MenuItem {
  kind: FlowContextActionKind;
  label: string;
  icon: IconName;
  danger?: boolean;
}

export function contextMenuItems(variant: 'node' | 'canvas', disabledActive = false): MenuItem[] {
  if (variant === 'canvas') return [{ kind: 'add-here', label: 'Add node here', icon: 'plus' }];
  return [
    { kind: 'edit', label: 'Edit', icon: 'edit' },
    { kind: 'duplicate', label: 'Duplicate', icon: 'copy' },
    disabledActive
      ? { kind: 'disable', label: 'Enable', icon: 'system-on' }
      : { kind: 'disable', label: 'Disable', icon: 'system-off' },
    { kind: 'delete', label: 'Delete', icon: 'trash', danger: true },
  ];
}

/** The right-click menu of a node or of the empty canvas, over a layer that closes it. */
export function FlowContextMenu(props: FlowContextMenuProps) {
  if (!props.open) return null;
  return createPortal(<MenuLayer {...props} />, document.body);
}

function MenuLayer({ variant, x, y, disabledActive, onClose, onAction }: FlowContextMenuProps) {
  const items = contextMenuItems(variant, disabledActive);
  const refs = useRef<(HTMLButtonElement | null)[]>([]);

  useLayoutEffect(() => {
    const returnTo = document.activeElement;
    refs.current[0]?.focus();
    return () => {
      if (returnTo instanceof HTMLElement && returnTo.isConnected) returnTo.focus();
    };
  }, []);

  const focusAt = (i: number) => refs.current[(i + items.length) % items.length]?.focus();
  const activate = (item: MenuItem) => {
    onAction({ kind: item.kind });
    onClose();
  };

  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = refs.current.findIndex((el) => el === document.activeElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      focusAt(at === -1 ? 0 : at + (e.key === 'ArrowDown' ? 1 : -1));
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onClose();
    } else if (e.key === 'Tab') {
      // A menu keeps the focus among its items.
      e.preventDefault();
      focusAt(at + (e.shiftKey ? -1 : 1));
    }
  };

  return (
    <div
      className="flow-menu-layer"
      onClick={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        className="flow-menu"
        role="menu"
        aria-label={variant === 'node' ? 'Node actions' : 'Canvas actions'}
        style={{ left: x, top: y }}
        onKeyDown={onKey}
      >
        {items.map((item, i) => (
          <button
            key={item.kind}
            ref={(el) => {
              refs.current[i] = el;
            }}
            type="button"
            role="menuitem"
            className={item.danger ? 'flow-menu__item is-danger' : 'flow-menu__item'}
            onMouseEnter={(e) => e.currentTarget.focus()}
            onClick={() => activate(item)}
          >
            <Icon name={item.icon} size={14} />
            <span>{item.label}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
